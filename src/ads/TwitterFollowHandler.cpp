/*
 * Connects the button on its own object to AdManager's Twitter follow and passes the scene's
 * reward along. AdManager is looked up at each click, so it may be created after this button.
 */
#include "ads/TwitterFollowHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "ui/Button.h"

void TwitterFollowHandler::OnFirstFrame() {
  auto* button = sceneObject().GetComponent<eng::ui::Button>();
  if (!button) {
    eng::Log::Warning("TwitterFollowHandler on \"" + sceneObject().name + "\" has no button; it does nothing");
    return;
  }
  button->onClick.AddListener([this] { Clicked(); });
}

void TwitterFollowHandler::Clicked() {
  if (AdManager::instance)
    AdManager::instance->TwitterFollow(RewardCoins);
  else
    eng::Log::Warning("TwitterFollowHandler: no AdManager; nothing opened");
}
