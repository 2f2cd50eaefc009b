/*
 * Builds two long-lived objects and wraps the PlayServicesHandler calls in a guard, so AdManager
 * can use its links without knowing whether the handler exists.
 */
#include "services/SocialServiceObjects.h"

#include "ads/AdManager.h"
#include "ads/KeepAliveOnLoad.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "services/FacebookHandler.h"
#include "services/PlayServicesHandler.h"

void CreateSocialServiceObjects(AdManager& ads) {
  eng::Engine& e = eng::Engine::Get();
  eng::SceneObject* fbGo = e.CreateObject("FacebookHandler");
  fbGo->AddComponent<KeepAliveOnLoad>();
  fbGo->AddComponent<FacebookHandler>();
  eng::SceneObject* psGo = e.CreateObject("PlayServicesHandler");
  psGo->AddComponent<KeepAliveOnLoad>();
  psGo->AddComponent<PlayServicesHandler>();
  // Returns a lambda that passes on whatever arguments the link is called with. The instance is
  // looked up at each call, not captured here, so the links follow a handler that is created
  // later, replaced or destroyed.
  auto play = [](auto f) {
    return [f](auto... args) {
      if (PlayServicesHandler::instance) f(*PlayServicesHandler::instance, args...);
    };
  };
  ads.links.checkAutoSignIn = play([](PlayServicesHandler& p) { p.CheckAutoSignIn(); });
  ads.links.showLeaderBoards = play([](PlayServicesHandler& p) { p.ShowLeaderBoards(); });
  ads.links.showAchievements = play([](PlayServicesHandler& p) { p.ShowAchievements(); });
  ads.links.unlockAchievement = play([](PlayServicesHandler& p, int LvlNo) { p.Check_UnlockAchievement(LvlNo); });
  ads.links.submitScoreToLB = play([](PlayServicesHandler& p, int score) { p.SubmitScoreToLB(score); });
}
