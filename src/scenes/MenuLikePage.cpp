// "MenuCanvas/LikePage": the social network's like page, opened from the main menu's "Like"
// button over the menu. Its Like button shares the game's link (FBLikeNewHandler); the log-in
// button logs in or out (FacebookHandler::FBLogIn) and Share shares through the social network
// (FacebookHandler::FBShare).
#include "ads/AdManager.h"
#include "core/Log.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "services/FBLikeNewHandler.h"
#include "services/FacebookHandler.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "ui/Text.h"

namespace scenes {

using eng::SceneObject;

namespace {

// AdManager's FacebookShare, where this build has it; without it the press is only logged.
template <class Ads>
void ShareThrough(Ads* ads, int rewardCoins) {
  if constexpr (requires { ads->FacebookShare(rewardCoins); })
    ads->FacebookShare(rewardCoins);
  else
    eng::Log::Warning("like page: AdManager has no FacebookShare here; the link is not shared");
}

void Click() {
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayButtonSound();
}

}  // namespace

SceneObject* BuildLikePage(SceneObject& canvas) {
  using namespace menu;
  SceneObject* page = Page("LikePage", canvas);
  Dim(*page);
  // Below the counters' corner.
  SceneObject* panel = Panel(*page, "Panel", {760.f, 460.f}, {0.f, -60.f});
  auto* like = page->AddComponent<FBLikeNewHandler>();
  like->facebookShare = [](int rewardCoins) {
    // AdManager hands the game's link to the native share call.
    if (!AdManager::instance) {
      eng::Log::Warning("like page: no AdManager; the link is not shared");
      return;
    }
    ShareThrough(AdManager::instance, rewardCoins);
  };
  Label(*panel, "Title", "LIKE US", kTop, {700.f, 70.f}, {0.f, -24.f}, 48, kGold);
  like->FBLikeCount = Label(*panel, "FBLikeCount", "Join the snipers who like our page", kCenter, {700.f, 60.f},
                            {0.f, 90.f}, 30);
  Button(*panel, "Like", "LIKE", kCenter, {300.f, 96.f}, {0.f, -10.f}, [like] {
    Click();
    like->LikeBtnClick();
  }, kGreen, 40);
  Button(*panel, "LogIn", "LOG IN / OUT", kBottom, {240.f, 84.f}, {-250.f, 36.f}, [] {
    Click();
    if (FacebookHandler::instance) FacebookHandler::instance->FBLogIn();
  }, kButtonDark);
  Button(*panel, "Share", "SHARE", kBottom, {200.f, 84.f}, {0.f, 36.f}, [] {
    Click();
    if (FacebookHandler::instance) FacebookHandler::instance->FBShare();
  }, kButtonDark);
  Button(*panel, "Close", "CLOSE", kBottom, {200.f, 84.f}, {250.f, 36.f}, [page] {
    Click();
    page->SetActive(false);
  });
  page->SetActive(false);
  return page;
}

void OpenLikePage(SceneObject& page) {
  // Only over the main menu, when it takes presses.
  if (StaticVariables::mGameState != eGameState::Menu) return;
  Click();
  page.SetActive(true);
}

}  // namespace scenes
