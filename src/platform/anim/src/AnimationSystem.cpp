/*
 * Keeps the list of enabled players and advances them once a frame by the same frame time.
 * Components add and remove themselves as they are switched on and off.
 */
#include "anim/AnimationSystem.h"

#include <algorithm>

#include "anim/ClipPlayer.h"
#include "anim/AnimGraph.h"

namespace eng {

AnimationSystem* AnimationSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetService<AnimationSystem>() : nullptr;
}

void AnimationSystem::Add(Component* c) {
  if (std::find(players_.begin(), players_.end(), c) == players_.end()) players_.push_back(c);
}

void AnimationSystem::Remove(Component* c) { players_.erase(std::remove(players_.begin(), players_.end(), c), players_.end()); }

void AnimationSystem::OnFrame() {
  float dt = GameTime::frameTime();
  // Clip events sent during Advance can change players_, so the loop walks a copy. The search
  // below compares pointers before using them; a player added meanwhile waits for the next frame.
  auto snapshot = players_;
  for (Component* c : snapshot) {
    if (std::find(players_.begin(), players_.end(), c) == players_.end()) continue;  // removed meanwhile
    if (!c->enabledAndActive()) continue;
    if (auto* a = dynamic_cast<ClipPlayer*>(c))
      a->Advance(dt);
    else if (auto* m = dynamic_cast<AnimGraph*>(c))
      m->Advance(dt);
  }
}

}  // namespace eng
