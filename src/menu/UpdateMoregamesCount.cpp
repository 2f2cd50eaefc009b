/*
 * Refreshes the badge text on each enabling, looking for the object's own text when none is set;
 * without a bridge the badge is blanked, not left stale.
 */
#include "menu/UpdateMoregamesCount.h"

#include "core/Log.h"
#include "core/SceneObject.h"
#include "services/ExternalInterfaceHandler.h"
#include "ui/Text.h"

void UpdateMoregamesCount::OnEnabled() {
  if (!_CountText) _CountText = GetComponent<eng::ui::Text>();
  if (!_CountText) {
    eng::Log::Error("UpdateMoregamesCount on " + sceneObject().name + ": no text for the badge");
    return;
  }
  ExternalInterfaceHandler* bridge = ExternalInterfaceHandler::Instance();
  _CountText->text = bridge ? bridge->getStringForPopUps(eBUTTON_CALL_STATE::MoreGames) : std::string();
}
