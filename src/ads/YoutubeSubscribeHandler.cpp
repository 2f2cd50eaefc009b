/*
 * Connects the button on its own object to AdManager's YouTube subscribe and passes the scene's
 * reward along. AdManager is looked up at each click, so it may be created after this button.
 */
#include "ads/YoutubeSubscribeHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "ui/Button.h"

void YoutubeSubscribeHandler::OnFirstFrame() {
  auto* button = sceneObject().GetComponent<eng::ui::Button>();
  if (!button) {
    eng::Log::Warning("YoutubeSubscribeHandler on \"" + sceneObject().name + "\" has no button; it does nothing");
    return;
  }
  button->onClick.AddListener([this] { Clicked(); });
}

void YoutubeSubscribeHandler::Clicked() {
  if (AdManager::instance)
    AdManager::instance->YoutubeSubscribe(RewardCoins);
  else
    eng::Log::Warning("YoutubeSubscribeHandler: no AdManager; nothing opened");
}
