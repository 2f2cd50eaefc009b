/*
 * Wires the button on the same object, on the first frame, to ask AdManager for the like with
 * RewardCoins; with no button or no AdManager it only logs a warning.
 */
#include "ads/FBLikeHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "ui/Button.h"

void FBLikeHandler::OnFirstFrame() {
  auto* button = sceneObject().GetComponent<eng::ui::Button>();
  if (!button) {
    eng::Log::Warning("FBLikeHandler on \"" + sceneObject().name + "\" has no button; it does nothing");
    return;
  }
  button->onClick.AddListener([this] { Clicked(); });
}

void FBLikeHandler::Clicked() {
  if (AdManager::instance)
    AdManager::instance->FBLike(RewardCoins);
  else
    eng::Log::Warning("FBLikeHandler: no AdManager; nothing opened");
}
