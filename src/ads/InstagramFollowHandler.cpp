/*
 * Wires the button on the same object, on the first frame, to ask AdManager for the Instagram
 * follow with RewardCoins; with no button or no AdManager it only logs a warning.
 */
#include "ads/InstagramFollowHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "ui/Button.h"

void InstagramFollowHandler::OnFirstFrame() {
  auto* button = sceneObject().GetComponent<eng::ui::Button>();
  if (!button) {
    eng::Log::Warning("InstagramFollowHandler on \"" + sceneObject().name + "\" has no button; it does nothing");
    return;
  }
  button->onClick.AddListener([this] { Clicked(); });
}

void InstagramFollowHandler::Clicked() {
  if (AdManager::instance)
    AdManager::instance->InstagramFollow(RewardCoins);
  else
    eng::Log::Warning("InstagramFollowHandler: no AdManager; nothing opened");
}
