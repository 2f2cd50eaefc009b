/*
 * Emits, moves and ages particles on the CPU. Each frame OnFrame calls Simulate, which first moves
 * the living and drops the dead, then adds new ones by rate and burst. Bursts go through Emit and
 * steady emission through EmitNow, and both end in EmitOne, which draws the random values. The
 * quality budget scales how many are born and how many may live at once. Registration follows
 * enable and disable so that the frame code finds the system.
 */
#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "RenderRegistry.h"
#include "render/RenderQuality.h"

namespace eng {

void ParticleSystem::OnCreated() {
  if (!seeded_) {
    // The xor applies to the fallback alone: a nonzero randomSeed is used as it is and gives
    // repeatable draws, while 0 takes a seed from the instance id.
    random_.InitState(randomSeed ? randomSeed : 0x9E3779B9u ^ instanceId());
    seeded_ = true;
  }
}

void ParticleSystem::OnEnabled() {
  detail::RenderRegistry::Add(detail::RenderRegistry::Get().particles, this);
  registered_ = true;
  if (playWhenCreated) Play();
}

void ParticleSystem::OnDisabled() {
  detail::RenderRegistry::Remove(&detail::RenderRegistry::particles, this);
  registered_ = false;
}

ParticleSystem::~ParticleSystem() {
  if (registered_) detail::RenderRegistry::Remove(&detail::RenderRegistry::particles, this);
}

// Restarts the cycle and fires the burst at once. Particles that are still alive stay, so call
// Clear first for an empty start.
void ParticleSystem::Play() {
  if (!seeded_) OnCreated();
  playing_ = true;
  hasRun_ = true;
  cycleTime_ = 0.f;
  emitCarry_ = 0.f;
  Emit(burstCount);
}

// Ends emission, while living particles go on until their lifetime is over.
void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const { return playing_ && (loop || cycleTime_ < duration); }

void ParticleSystem::Emit(int count) {
  if (count < 0) {
    Log::Warning("particle system '" + sceneObject().name + "': cannot emit " + std::to_string(count) + " particles");
    return;
  }
  const float budget = RenderQuality::Budget();
  // A low budget still leaves at least one particle: with 0.25, a count of 10 becomes 3 and a
  // count of 1 stays 1.
  if (budget < 1.f && count > 0) count = std::max(1, static_cast<int>(std::lround(count * budget)));
  EmitNow(count);
}

// Takes the count as it is and limits just the total alive. Simulate calls this because its rate
// already includes the budget, which Emit would apply a second time.
void ParticleSystem::EmitNow(int count) {
  if (!seeded_) OnCreated();
  const float budget = RenderQuality::Budget();
  const int cap = budget < 1.f ? std::max(1, static_cast<int>(std::lround(maxParticles * budget))) : maxParticles;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  Particle p;
  // A direction within the cone about +Z, uniform over the cap of the sphere.
  float half = Clamp(coneAngle, 0.f, 180.f) * kDeg2Rad;
  float cosMin = std::cos(half);
  // Equal steps in z cover equal areas of a sphere, which is what makes the spread even. A
  // coneAngle of 180 gives cosMin = -1 and so all directions.
  float z = random_.Range(cosMin, 1.f);
  float phi = random_.Range(0.f, 2.f * kPi);
  float r = std::sqrt(std::max(0.f, 1.f - z * z));
  Vec3 dir(r * std::cos(phi), r * std::sin(phi), z);
  Vec3 offset(0.f);
  if (shapeRadius > 0) {
    float a = random_.Range(0.f, 2.f * kPi);
    // The square root spreads points evenly over the disc. Without it they would crowd the centre,
    // since a quarter of the area lies within half the radius.
    float d = shapeRadius * std::sqrt(random_.value());
    offset = Vec3(std::cos(a) * d, std::sin(a) * d, 0.f);
  }
  float speed = random_.Range(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
  // The lower bound keeps the age / lifetime divisions below from dividing by zero. Sorting the
  // two limits lets them be set in either order.
  p.lifetime = std::max(1e-3f, random_.Range(std::min(lifetimeMin, lifetimeMax),
                                             std::max(lifetimeMin, lifetimeMax)));
  p.size = random_.Range(std::min(sizeMin, sizeMax), std::max(sizeMin, sizeMax));
  p.rotation = random_.Range(0.f, 360.f);
  p.color = birthColor;
  // World particles are placed once and stay behind when the object moves. Local ones are stored
  // relative to it and follow it through WorldPosition.
  if (emitSpace == ParticleSpace::World) {
    const Transform& t = transform();
    Quat q = t.rotation();
    p.position = t.position() + q * offset;
    p.velocity = q * dir * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
  hasRun_ = true;
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move; the dead are removed without keeping order.
  Vec3 gravity(0.f, -9.81f * gravityScale, 0.f);
  // Gravity points down in the world, so for local particles it is turned into the object's space.
  if (emitSpace == ParticleSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp at 0 stops a long frame from reversing
  // the motion.
  float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle takes this slot and has not been aged yet, so i does not advance.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_) {
    // Read before the clock moves on, so the frame in which a single run ends still emits for its
    // share.
    bool wasEmitting = loop || cycleTime_ < duration;
    cycleTime_ += dt;
    if (wasEmitting && emissionRate > 0) {
      // With duration 1, a cycle time of 0.95 and dt 0.1, the frame overshoots by 0.05 and emits
      // for the other 0.05.
      float span = loop ? dt : std::max(0.f, dt - std::max(0.f, cycleTime_ - duration));
      emitCarry_ += emissionRate * RenderQuality::Budget() * span;
      // The fraction carries over: 10 per second at 0.016 s adds 0.16 a frame, so the first
      // particle comes on the seventh frame.
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= n;
      EmitNow(n);
    }
    if (loop && duration > 0 && cycleTime_ >= duration) {
      // Keeps the remainder so that the loop does not drift. A frame longer than several cycles
      // still fires one burst.
      cycleTime_ = std::fmod(cycleTime_, duration);
      Emit(burstCount);
    }
    if (!loop && cycleTime_ >= duration && particles_.empty()) playing_ = false;
  }
  // hasRun_ protects a system that has not started yet, which is also idle and empty.
  if (destroyWhenDone && !playing_ && particles_.empty() && hasRun_) Engine::Get().Destroy(&sceneObject());
}

void ParticleSystem::OnFrame() { Simulate(Engine::Get().frameTime()); }

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return emitSpace == ParticleSpace::World ? p.position : transform().TransformPoint(p.position);
}

Vec4 ParticleSystem::CurrentColor(const Particle& p) const {
  float t = Clamp01(p.age / p.lifetime);
  return p.color + (endColor - p.color) * t;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  float t = Clamp01(p.age / p.lifetime);
  // Size 2 with a multiplier of 3 is 4 at half its life and 6 at the end.
  return p.size * (1.f + (endSizeMultiplier - 1.f) * t);
}

}  // namespace eng
