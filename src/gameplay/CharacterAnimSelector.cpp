/*
 * Hands the flags to the animator only in a frame that finds _changeState set, so changing a flag
 * alone has no effect. Whoever changes flags sets _changeState with them.
 */
#include "gameplay/CharacterAnimSelector.h"

#include "core/SceneObject.h"
#include "core/Log.h"
#include "core/Random.h"

void CharacterAnimSelector::OnCreated() {
  // An animator assigned beforehand takes precedence over the object's own.
  if (!_animator) _animator = GetComponent<eng::AnimGraph>();
  if (!_animator) eng::Log::Error("CharacterAnimSelector on " + name() + ": no AnimGraph to drive");
}

void CharacterAnimSelector::OnFrame() {
  if (!_changeState) return;
  _changeState = false;
  if (!_animator) return;
  // The death number goes in before the Dead flag below, so it is already there when the flag
  // arrives. Each change made while dead draws a new one.
  if (dead) {
    _animator->SetInteger("DeadNumber", eng::Random::RangeInt(0, 6));
    _animator->speed = kDeadAnimatorSpeed;
  }
  const std::pair<const char*, bool> flags[] = {
      {"WithGun", withGun},         {"ClimbingRope", climbingRope},     {"Dancing", dancing},
      {"Sitting", sitting},         {"PsycoRun", psycoRun},             {"TalkingOnPhone", talkingOnPhone},
      {"GirlTalking", girlTalking}, {"TellingSecret", tellingSecret},   {"SittingOnRoad", sitOnRoad},
      {"Yelling", yelling},         {"Hanging", hanging},               {"Run", run},
      {"Walk", walk},               {"Dead", dead},                     {"Idle", idle},
      {"Crouch", crouch},           {"Shoot", shoot},                   {"SlowRun", slowRun}};
  // False values are sent too, which clears the flags of the previous state.
  for (auto& [param, value] : flags) _animator->SetBool(param, value);
}
