#pragma once
// The looks of the game's particle effects, kept in data/particles.json: one object per effect,
// each field a setting of the engine's particle system (see data/README.md). A missing or wrong
// field is reported as "FILE: EFFECT.FIELD: what is wrong" and keeps the particle system's own
// default; a missing file or effect leaves that effect at the defaults, which emit nothing.
#include <string>
#include <vector>

#include "render/ParticleSystem.h"
#include "scenes/DataReader.h"

namespace models {

struct ParticleEffects {
  eng::ParticleSettings muzzleFlash;  // one particle per shot, at the muzzle
  eng::ParticleSettings impactDust;   // thrown out of a surface a shot hits (forward = the normal)
  eng::ParticleSettings bulletTrail;  // behind the bullet of the bullet camera
  eng::ParticleSettings blood;        // the burst of a hit on a person
  eng::ParticleSettings vehicleFire;  // a burning vehicle
};

ParticleEffects ReadParticleEffects(scenes::DataReader& reader);
ParticleEffects LoadParticleEffects(const std::string& path, std::vector<scenes::DataProblem>* problems = nullptr);
// The effects of particles.json in the data folder, read once per folder and run.
const ParticleEffects& Effects();

}  // namespace models
