/*
 * Translates a person's state, accessories and injury into animator parameters. ChangeState
 * chooses a variant number, writes it to "AnimVal" and then raises the trigger named after the
 * state, so the variant is in place when the transition fires. The accessories in _wearablesRef
 * decide both which objects are shown and which variants may be chosen. Whoever changes them must
 * call SetAccessories for the objects and ChangeState for a fitting variant.
 */
#include "gameplay/AIAnimationHandler.h"

#include "core/Log.h"
#include "core/Random.h"

namespace {

// Each trigger that ChangeState raises has to be listed here, or Trigger would leave an old one
// pending.
const char* const kStateTriggers[] = {"Idle", "Walk", "Run", "Dead", "ShootPlayer", "KneeDown"};

void Show(const eng::Ref<eng::SceneObject>& obj, bool visible) {
  if (eng::SceneObject* g = obj.get()) g->SetActive(visible);
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string_view eANIMATIONSTATEName(eANIMATIONSTATE s) {
  switch (s) {
    case eANIMATIONSTATE::Idle: return "Idle";
    case eANIMATIONSTATE::Run: return "Run";
    case eANIMATIONSTATE::Walk: return "Walk";
    case eANIMATIONSTATE::Dead: return "Dead";
    case eANIMATIONSTATE::ShootPlayer: return "ShootPlayer";
    case eANIMATIONSTATE::KneeDown: return "KneeDown";
  }
  return "";
}

void AIAnimationHandler::OnCreated() {
  _animator = GetComponent<eng::AnimGraph>();
  _agent = GetComponent<eng::NavAgent>();
  if (!_animator) eng::Log::Error("AIAnimationHandler on " + name() + ": no AnimGraph; the person will not animate");
  if (_animator) {
    _animator->SetBool("Gun", _wearablesRef.Gun);
    _animator->SetInteger("AnimVal", 0);
  }
}

void AIAnimationHandler::OnFirstFrame() { SetAccessories(); }

// Hat, headphone, bag and bomb do not count: they are shown but leave the choice of variant free.
bool AIAnimationHandler::isEncumbered() const {
  return _wearablesRef.Gun || _wearablesRef.Suitcase || _wearablesRef.Sit || _wearablesRef.Phone;
}

void AIAnimationHandler::SetAccessories() {
  Show(obj_Hat, _wearablesRef.Hat);
  Show(obj_Gun, _wearablesRef.Gun);
  Show(obj_Suitcase, _wearablesRef.Suitcase);
  Show(obj_Headphone, _wearablesRef.Headphone);
  Show(obj_Bag, _wearablesRef.Bag);
  Show(obj_suicideBomb, _wearablesRef.SuicideBomb);
  eng::Log::Info(std::string("GUN::") + BoolText(_wearablesRef.Gun));
  // Only the gun and the suitcase have animator parameters; the other accessories are just objects
  // shown or hidden.
  if (_animator) {
    _animator->SetBool("Gun", _wearablesRef.Gun);
    _animator->SetBool("Suitcase", _wearablesRef.Suitcase);
  }
}

void AIAnimationHandler::SetAnimVal(int v) {
  if (_animator) _animator->SetInteger("AnimVal", v);
}

void AIAnimationHandler::Trigger(const char* trigger) {
  if (!_animator) return;
  // A trigger that finds the animator already in its state is not used up; clearing the others
  // keeps an old one from firing on a later change.
  for (const char* t : kStateTriggers) _animator->ClearTrigger(t);
  _animator->RaiseTrigger(trigger);
}

void AIAnimationHandler::ChangeState(eANIMATIONSTATE state) {
  // Remembered so that SetInjury can enter the same state again.
  mAnimState = state;
  bool encumbered = isEncumbered();
  switch (state) {
    case eANIMATIONSTATE::Idle:
      // RangeInt leaves out its upper bound, so a free person gets one of the variants 0 to 5. An
      // injury makes no difference when idle.
      SetAnimVal(encumbered ? kEncumberedAnimVal : eng::Random::RangeInt(0, 6));
      Trigger("Idle");
      break;
    case eANIMATIONSTATE::Walk:
      eng::Log::Info(std::string("WALK ::") + BoolText(_wearablesRef.Gun));
      // Someone wearing only a hat draws 0 to 3 here; once injured, the same person gets 10.
      SetAnimVal(encumbered || isInjured ? kEncumberedAnimVal : eng::Random::RangeInt(0, 4));
      Trigger("Walk");
      break;
    case eANIMATIONSTATE::Run:
      SetAnimVal(encumbered || isInjured ? kEncumberedAnimVal : eng::Random::RangeInt(0, 4));
      Trigger("Run");
      break;
    case eANIMATIONSTATE::Dead:
      // The agent is switched off so that it no longer moves the body.
      if (_agent) _agent->SetEnabled(false);
      // Only a gun fixes the death variant; a suitcase or phone does not.
      SetAnimVal(_wearablesRef.Gun ? kEncumberedAnimVal : eng::Random::RangeInt(0, 6));
      Trigger("Dead");
      break;
    // This state and KneeDown leave "AnimVal" at its last value.
    case eANIMATIONSTATE::ShootPlayer: Trigger("ShootPlayer"); break;
    case eANIMATIONSTATE::KneeDown: Trigger("KneeDown"); break;
    default:
      eng::Log::Warning("AIAnimationHandler on " + name() + ": unknown animation state " +
                        std::to_string(static_cast<int>(state)));
      break;
  }
}

void AIAnimationHandler::SetInjury() {
  // Set before ChangeState, which reads the flag to choose the variant.
  isInjured = true;
  if (_animator) _animator->SetBool("Injury", true);
  ChangeState(mAnimState);
}
