#pragma once
// CPU particles drawn as camera-facing quads. Play starts timed emission (a burst, then a rate);
// Emit adds particles at once, playing or not; Stop ends emission and lets the live particles
// finish. Simulated on the scaled clock in OnFrame, with the system's own seeded random numbers.
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Random.h"

namespace eng {

enum class ParticleSpace { World, Local };
enum class ParticleBlend { Alpha, Additive };

struct Particle {
  Vec3 position{0.f};  // in the system's space
  Vec3 velocity{0.f};
  float age = 0.f;
  float lifetime = 1.f;
  float size = 0.1f;
  float rotation = 0.f;  // degrees in the view plane
  Vec4 color{1.f};       // at birth
};

// How a particle system emits, moves and draws its particles. A plain value, so a look can be
// kept in data and given to any number of systems.
struct ParticleSettings {
  // Emission
  float duration = 1.f;       // seconds of timed emission per cycle
  bool loop = false;
  bool playWhenCreated = false;   // plays when enabled
  float emissionRate = 0.f;   // particles per second while playing
  int burstCount = 0;         // emitted when Play starts a cycle
  int maxParticles = 200;
  // Initial values (uniform between min and max)
  float lifetimeMin = 0.5f, lifetimeMax = 1.f;
  float speedMin = 1.f, speedMax = 2.f;
  float sizeMin = 0.1f, sizeMax = 0.2f;
  Vec4 birthColor{1.f};
  Vec4 endColor{1.f, 1.f, 1.f, 0.f};  // colour at the end of life (linear blend)
  float endSizeMultiplier = 1.f;
  // Shape: directions within a cone about the object's forward axis (180 = sphere)
  float coneAngle = 25.f;
  float shapeRadius = 0.f;    // start positions within this radius of the origin
  float gravityScale = 0.f;
  float drag = 0.f;           // velocity lost per second, as a fraction
  ParticleSpace emitSpace = ParticleSpace::World;
  ParticleBlend blend = ParticleBlend::Alpha;
  // Destroy the object once it has stopped and its last particle died.
  bool destroyWhenDone = false;
};

class ParticleSystem : public Component, public ParticleSettings {
 public:
  uint32_t randomSeed = 0;  // 0: derived from the object's id

  // Takes every setting at once; live particles keep what they were born with.
  void ApplySettings(const ParticleSettings& settings) { ParticleSettings::operator=(settings); }

  void Play();
  void Stop();   // no more emission; live particles go on
  void Clear();  // removes the live particles
  // Within RenderQuality's particle budget.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const;
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation; OnFrame calls it with the frame time.
  void Simulate(float dt);
  // A particle's position in world space, its colour and size now.
  Vec3 WorldPosition(const Particle& p) const;
  Vec4 CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;
  ~ParticleSystem() override;

 private:
  void EmitOne();
  void EmitNow(int count);  // the count as given, capped
  Random random_;
  bool seeded_ = false;
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0.f;
  float emitCarry_ = 0.f;
  bool registered_ = false;
  bool hasRun_ = false;  // played or emitted at least once
};

}  // namespace eng
