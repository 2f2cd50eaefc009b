/*
 * Settles the five state flags to at most one per frame, then mirrors them into the AnimGraph
 * taken on the first frame.
 */
#include "gameplay/CharacterAnimator.h"

#include "core/Log.h"
#include "core/SceneObject.h"
#include "state/GameStatics.h"

CharacterAnimator* CharacterAnimator::_self = GameStatic(&_self, "CharacterAnimator::_self", nullptr);

void CharacterAnimator::OnEnabled() {
  if (!_self) _self = this;
}

void CharacterAnimator::OnDisabled() { _self = nullptr; }

void CharacterAnimator::OnFirstFrame() {
  _characterAnim = GetComponent<eng::AnimGraph>();
  if (!_characterAnim) eng::Log::Error("CharacterAnimator on " + name() + ": no AnimGraph to drive");
}

void CharacterAnimator::OnFrame() {
  if (!changeState) return;
  // Array order is priority: with walk and sit both set, walk stays and sit is cleared. Idle comes
  // last, so it survives only alone.
  bool* order[] = {&walk, &run, &sit, &drive, &idle};
  bool kept = false;
  for (bool* f : order) {
    if (*f && !kept)
      kept = true;
    else
      *f = false;
  }
  if (!_characterAnim) return;
  _characterAnim->SetBool("Idle", idle);
  _characterAnim->SetBool("Walk", walk);
  _characterAnim->SetBool("Run", run);
  _characterAnim->SetBool("Sit", sit);
  _characterAnim->SetBool("Drive", drive);
}
