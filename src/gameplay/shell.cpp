/*
 * Schedules its own removal on creation and answers a contact with a randomly chosen clip,
 * provided a source and clips are set.
 */
#include "gameplay/shell.h"

#include "audio/AudioSource.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Random.h"

void shell::OnCreated() { eng::Destroy(&sceneObject(), waitTime); }

void shell::OnContactBegan(const eng::Collision&) {
  if (!myAudioSource || shellsounds.empty()) return;
  const auto& clip = shellsounds[eng::Random::RangeInt(0, static_cast<int>(shellsounds.size()))];
  if (clip) myAudioSource->PlayOneShot(clip);
}
