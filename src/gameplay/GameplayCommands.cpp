/*
 * Gives scripts a view of the running mission and a way to aim the rifle. The dump functions build
 * JSON from live components; those reached through a static pointer first report whether it is
 * set, and leave out the component's own fields when it is null. The aim command checks its
 * arguments, finds the named object and hands it to AimRifleAt, which picks a collider, turns the
 * direction to it into look angles, checks them against the limits and only then writes them.
 * RegisterGameplayCommands must run before any of this can be reached by name.
 */
#include "gameplay/GameplayCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/CameraController.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/ScopeView.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"
#include "physics/Collider.h"
#include "state/GameVar.h"

namespace {

using nlohmann::json;

json DumpGameManager() {
  json j;
  GameManager* gm = GameManager::_instance;
  j["_instance"] = gm != nullptr;
  if (!gm) return j;
  j["mi_SelectedGun"] = gm->mi_SelectedGun;
  j["mi_totalTargetToHit"] = gm->mi_totalTargetToHit;
  j["levelNo"] = gm->getLevelNo();
  return j;
}

json DumpShotFeedback() {
  json j;
  ShotFeedback* f = ShotFeedback::Instance;
  j["Instance"] = f != nullptr;
  if (!f) return j;
  j["markerLeft"] = f->markerLeft();
  j["markerKill"] = f->markerKill();
  json from = json::array();
  // The bearing is worked out at the moment of the dump from the stored origin, so it can differ
  // between two dumps of the same shot.
  for (const auto& s : f->shotsFrom()) from.push_back({{"bearing", ShotFeedback::BearingOf(s.origin)}, {"age", s.age}});
  j["shotsFrom"] = from;
  const auto& objects = eng::Engine::Get().objects();
  // The list can still hold objects already marked destroyed, so those are left out of the count.
  j["missPuffs"] = std::count_if(objects.begin(), objects.end(),
                                 [](const auto& o) { return !o->isDestroyed() && o->name == "MissPuff"; });
  return j;
}

json DumpLevelData() {
  json j;
  LevelData* l = LevelData::Instance;
  j["Instance"] = l != nullptr;
  if (!l) return j;
  j["object"] = l->sceneObject().name;
  j["_targetText"] = l->_targetText;
  j["iTotalTarget"] = l->iTotalTarget;
  j["isOnlyHeadSot"] = l->isOnlyHeadSot;
  return j;
}

json DumpShooter() {
  json j;
  genericShooter* g = genericShooter::myScript;
  j["myScript"] = g != nullptr;
  if (!g) return j;
  j["object"] = g->sceneObject().name;
  j["ammo"] = g->ammo;
  j["currentammo"] = g->currentammo;
  j["ammoToReload"] = g->ammoToReload;
  j["canfire"] = g->canfire;
  j["canaim"] = g->canaim;
  j["canreload"] = g->canreload;
  j["isreloading"] = g->isreloading;
  j["retract"] = g->retract;
  j["Is_Fire"] = g->Is_Fire;
  j["Is_ReadyShoot"] = g->Is_ReadyShoot;
  j["isBulletMoving"] = g->isBulletMoving;
  j["aiming"] = g->aiming();
  j["aimFOV"] = g->aimFOV;
  j["nextField"] = g->nextField;
  j["inaccuracy"] = g->inaccuracy;
  return j;
}

// What the screen effects under the HUD draw this frame.
json DumpScreenEffects() {
  json j;
  ScopeView* scope = eng::FindFirst<ScopeView>();
  j["scope"] = scope && scope->showing();
  // False whenever the scope is hidden, whatever the indicator's own state is.
  j["aimIndicator"] = scope && scope->showing() && scope->aimIndicatorShowing();
  BleedBehavior* bleed = eng::FindFirst<BleedBehavior>();
  j["blood"] = bleed ? bleed->strength() : 0.f;
  return j;
}

json DumpRay() {
  json j;
  raycastfire* r = raycastfire::_instance;
  j["_instance"] = r != nullptr;
  if (!r) return j;
  eng::SceneObject* hit = r->hitObject();
  // No hit is written as JSON null, which a script can tell apart from an object with an empty
  // name.
  j["lastHit"] = hit ? json(hit->name) : json(nullptr);
  j["lastHitTag"] = hit ? json(hit->tag) : json(nullptr);
  j["range"] = r->range;
  j["inaccuracy"] = r->inaccuracy;
  j["projectilecount"] = r->projectilecount;
  return j;
}

json DumpLook() {
  json j;
  CameraController* c = CameraController::myScript;
  j["myScript"] = c != nullptr;
  // A static, so it is reported even when there is no look control in the scene.
  j["_targetFieldOfView"] = CameraController::_targetFieldOfView;
  if (!c) return j;
  j["rotationX"] = c->rotationX;
  j["rotationY"] = c->rotationY;
  j["zoomMode"] = c->zoomMode;
  return j;
}

json DumpFollow() {
  json j;
  CameraSmoothFollow* f = CameraSmoothFollow::_instance;
  j["_instance"] = f != nullptr;
  if (!f) return j;
  // Written as the enum's number, so reordering the enum changes what scripts read.
  j["mMode"] = static_cast<int32_t>(f->mMode);
  j["isCameraMovement"] = f->isCameraMovement;
  eng::SceneObject* t = f->target.get();
  j["target"] = t ? json(t->name) : json(nullptr);
  return j;
}

// Returns the first enabled, solid collider whose head test matches the request, in the order the
// children are listed. Triggers are skipped. With head false, a collider that has a head name is
// passed over, so an object with only head colliders yields null.
const eng::Collider* PickCollider(const eng::SceneObject& target, bool head) {
  for (eng::Collider* c : target.GetComponentsInChildren<eng::Collider>()) {
    if (!c->enabled() || c->isTrigger) continue;
    if (raycastfire::IsHeadName(c->sceneObject().name) == head) return c;
  }
  return nullptr;
}

eng::CommandResult AimCommand(const std::vector<std::string>& a) {
  const char* usage = "aim: expected NAME [head|body]";
  if (a.empty() || a.size() > 2) return eng::CommandResult::Fail(usage);
  bool head = false;
  if (a.size() == 2) {
    // A second word other than these two is refused; without one, head stays false and the body is
    // aimed at.
    if (a[1] != "head" && a[1] != "body") return eng::CommandResult::Fail(std::string(usage) + ", got '" + a[1] + "'");
    head = a[1] == "head";
  }
  eng::SceneObject* target = eng::Engine::Get().FindByName(a[0]);
  if (!target) return eng::CommandResult::Fail("aim: no active object named '" + a[0] + "'");
  std::string error;
  if (!AimRifleAt(*target, head, &error)) return eng::CommandResult::Fail("aim: " + error);
  return eng::CommandResult::Ok();
}

}  // namespace

bool AimRifleAt(const eng::SceneObject& target, bool head, std::string* error) {
  auto fail = [&](std::string m) {
    // The message is optional: a caller that passes null still gets the false result.
    if (error) *error = std::move(m);
    return false;
  };
  const eng::Collider* c = PickCollider(target, head);
  if (!c) return fail("'" + target.name + "' has no " + (head ? "head" : "body") + " collider");
  CameraController* look = CameraController::myScript;
  if (!look) return fail("no look control in the scene");
  const eng::Vec3 point = c->bounds().center;

  // Only the look control's angles are set, as a finished drag would leave them (the smoothed turn
  // already there): the view turns when look control next runs, and the ray, which rides on the
  // view, follows it as in play.
  const eng::Transform& t = look->transform();
  eng::Vec3 d = point - t.position();
  // The look angles are relative to the parent, so the direction is brought into the parent's
  // space first. If the parent is turned 90 degrees toward the target, the yaw must come out as 0;
  // without this step the turn would be counted twice.
  if (const eng::Transform* p = t.parent()) d = p->InverseTransformDirection(d);
  d = eng::Normalized(d);
  // Yaw is measured from +z toward +x: a direction of (0.5, 0, 0.866) gives 30 degrees.
  const float yaw = std::atan2(d.x, d.z) * eng::kRad2Deg;
  // Rounding can leave d.y slightly beyond 1 after normalizing, and asin would then return NaN;
  // the clamp prevents that.
  const float up = std::asin(eng::Clamp(d.y, -1.f, 1.f)) * eng::kRad2Deg;
  // The shift grows with the field of view and depends on the control mode. It moves both ends of
  // a range the same way: with k = 2, limits of -60 and 60 accept -58 to 62.
  const float k = CameraController::_targetFieldOfView /
                  (GameVar::GameControlles == GameVar::kMouseDrag ? CameraController::kMouseB : CameraController::kTouchB);
  // Tested before any angle is written, so a refused aim leaves the view as it was.
  if (yaw < look->_minXAngle + k || yaw > look->_maxXAngle + k || up < look->_minYAngle + k || up > look->_maxYAngle + k)
  {
    char turn[64];
    std::snprintf(turn, sizeof turn, "%.1f, %.1f", yaw, up);
    return fail("'" + target.name + "' lies beyond the look limits (turn " + turn + ")");
  }
  look->rotationX = look->xTemp = look->FinalRotWithLerp.x = yaw;
  look->rotationY = look->yTemp = look->FinalRotWithLerp.y = up;
  return true;
}

void RegisterGameplayCommands() {
  eng::StateDump::Register("GameManager", DumpGameManager);
  eng::StateDump::Register("LevelData", DumpLevelData);
  eng::StateDump::Register("genericShooter", DumpShooter);
  eng::StateDump::Register("raycastfire", DumpRay);
  eng::StateDump::Register("screenEffects", DumpScreenEffects);
  eng::StateDump::Register("CameraController", DumpLook);
  eng::StateDump::Register("CameraSmoothFollow", DumpFollow);
  eng::StateDump::Register("ShotFeedback", DumpShotFeedback);
  eng::ScriptCommands::Register("aim", "aim NAME [head|body]", AimCommand);
}
