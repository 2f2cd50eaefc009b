/*
 * Forwards mission events to the current UIHandler: the two page calls use its methods directly,
 * while the two hit events travel as named messages with a text argument. Each call looks the
 * instance up afresh.
 */
#include "gameplay/PeopleHud.h"

#include <string>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/UIHandler.h"
#include "state/StaticVariables.h"

namespace people_hud {

namespace {

UIHandler* Hud(const char* call) {
  if (!UIHandler::Instance) eng::Log::Error(std::string("no UIHandler: ") + call + " is lost");
  return UIHandler::Instance;
}

// The HUD's head-shot banner and health bar are reached as operations of its object, by name.
void SendToHud(const char* operation, const std::string& arg) {
  UIHandler* hud = Hud(operation);
  // A missing HUD was already logged by Hud; false from DeliverMessage means the HUD is there but
  // did not take the operation.
  if (hud && !hud->sceneObject().DeliverMessage(operation, arg))
    eng::Log::Warning(std::string("UIHandler has no operation ") + operation);
}

}  // namespace

void ShowLevelFail() {
  if (UIHandler* hud = Hud("ShowLevelFail")) hud->ShowLevelFail();
  else eng::Log::Error("the mission failed: " + StaticVariables::str_DeathReason);
}

void ShowLevelComplete() {
  if (UIHandler* hud = Hud("ShowLevelComplete")) hud->ShowLevelComplete();
}

void OnHeadShot() { SendToHud("OnHeadShot", ""); }

void PlayerGetHit(int health) { SendToHud("PlayerGetHit", std::to_string(health)); }

}  // namespace people_hud
