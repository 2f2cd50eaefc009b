/*
 * Fills engine particle settings from a JSON data file. Effects looks in a cache keyed by the
 * file's path and on a miss calls LoadParticleEffects, which opens the file and hands its reader
 * to ReadParticleEffects; that passes one child object per effect to ReadEffect. Reading goes on
 * past a bad field, which falls back to the value of a default-constructed ParticleSettings, while
 * the problems gather in the reader. The cache is shared by the callers of Effects behind one
 * mutex.
 */
#include "scenes/models/ParticleEffects.h"

#include <map>
#include <mutex>
#include <sstream>

#include "core/SystemInfo.h"

namespace models {

using scenes::DataNode;

namespace {

// Stream formatting leaves off trailing zeros, so a limit of 60.f reads as 60 in a message.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A [min, max] pair; left as it was when it is not one, or when min exceeds max.
void ReadRange(const DataNode& n, float& lo, float& hi, float minAllowed, float maxAllowed) {
  auto v = n.Numbers(2);
  if (!v) return;
  float a = (*v)[0], b = (*v)[1];
  // lo and hi are written after both checks have passed, so a refused pair such as [5, 2] leaves
  // the caller's two values as a matching pair.
  if (a > b) {
    n.Error("the first number (the least) is greater than the second");
    return;
  }
  // a <= b holds here, so testing a against the lower limit and b against the upper one bounds
  // both numbers.
  if (a < minAllowed || b > maxAllowed) {
    n.Error("must lie between " + Num(minAllowed) + " and " + Num(maxAllowed));
    return;
  }
  lo = a;
  hi = b;
}

// Compares the string exactly, case included, with the listed names. The names are collected
// during the search so that a failed one can quote the whole list, as in "alpha" or "additive".
template <class E>
E ReadChoice(const DataNode& n, E def, std::initializer_list<std::pair<const char*, E>> choices) {
  // An absent field is not an error; it takes the default without a message.
  if (!n.present()) return def;
  std::string s = n.String("");
  std::string names;
  for (auto& [name, value] : choices) {
    if (s == name) return value;
    names += names.empty() ? std::string("\"") + name + "\"" : std::string(" or \"") + name + "\"";
  }
  // A value that is not a string adds no message at this point and just yields the default.
  if (n.isString()) n.Error("expected " + names + ", found \"" + s + "\"");
  return def;
}

// s begins at the engine's defaults, so an early return, or a range that ReadRange refuses, still
// gives usable settings.
eng::ParticleSettings ReadEffect(const DataNode& n) {
  eng::ParticleSettings s;
  if (!n.ExpectObject(true)) return s;
  n.AllowOnly({"duration", "loop", "playWhenCreated", "emissionRate", "burstCount", "maxParticles", "lifetime",
               "speed", "size", "birthColor", "endColor", "endSizeMultiplier", "coneAngle", "shapeRadius",
               "gravityScale", "drag", "emitSpace", "blend", "destroyWhenDone"});
  // An untouched second copy supplies the fallbacks while s is being overwritten.
  const eng::ParticleSettings d;
  s.duration = n["duration"].Float(d.duration, false, 0.f, 60.f);
  s.loop = n["loop"].Bool(d.loop);
  s.playWhenCreated = n["playWhenCreated"].Bool(d.playWhenCreated);
  s.emissionRate = n["emissionRate"].Float(d.emissionRate, false, 0.f, 10000.f);
  s.burstCount = n["burstCount"].Int(d.burstCount, false, 0, 10000);
  s.maxParticles = n["maxParticles"].Int(d.maxParticles, false, 0, 100000);
  // Ranges take no fallback argument: s already holds the defaults and ReadRange changes them in
  // place. Lifetimes must be at least 0.001, so zero is refused, while speeds may be negative.
  ReadRange(n["lifetime"], s.lifetimeMin, s.lifetimeMax, 0.001f, 60.f);
  ReadRange(n["speed"], s.speedMin, s.speedMax, -1000.f, 1000.f);
  ReadRange(n["size"], s.sizeMin, s.sizeMax, 0.f, 100.f);
  s.birthColor = n["birthColor"].Color(d.birthColor);
  s.endColor = n["endColor"].Color(d.endColor);
  s.endSizeMultiplier = n["endSizeMultiplier"].Float(d.endSizeMultiplier, false, 0.f, 100.f);
  s.coneAngle = n["coneAngle"].Float(d.coneAngle, false, 0.f, 180.f);
  s.shapeRadius = n["shapeRadius"].Float(d.shapeRadius, false, 0.f, 100.f);
  s.gravityScale = n["gravityScale"].Float(d.gravityScale, false, -100.f, 100.f);
  s.drag = n["drag"].Float(d.drag, false, 0.f, 100.f);
  s.emitSpace = ReadChoice(n["emitSpace"], d.emitSpace,
                                 {{"world", eng::ParticleSpace::World}, {"local", eng::ParticleSpace::Local}});
  s.blend = ReadChoice(n["blend"], d.blend, {{"alpha", eng::ParticleBlend::Alpha}, {"additive", eng::ParticleBlend::Additive}});
  s.destroyWhenDone = n["destroyWhenDone"].Bool(d.destroyWhenDone);
  return s;
}

}  // namespace

ParticleEffects ReadParticleEffects(scenes::DataReader& reader) {
  ParticleEffects e;
  DataNode root = reader.root();
  if (!root.ExpectObject(true)) return e;
  root.AllowOnly({"muzzleFlash", "impactDust", "bulletTrail", "blood", "vehicleFire"});
  e.muzzleFlash = ReadEffect(root["muzzleFlash"]);
  e.impactDust = ReadEffect(root["impactDust"]);
  e.bulletTrail = ReadEffect(root["bulletTrail"]);
  e.blood = ReadEffect(root["blood"]);
  e.vehicleFire = ReadEffect(root["vehicleFire"]);
  return e;
}

// When loading fails, the effects stay default-constructed. The reader's problems are handed over
// in either case and replace whatever the caller's list held; a null pointer skips that step.
ParticleEffects LoadParticleEffects(const std::string& path, std::vector<scenes::DataProblem>* problems) {
  scenes::DataReader reader(path);
  ParticleEffects e;
  if (reader.LoadFile(path)) e = ReadParticleEffects(reader);
  if (problems) *problems = reader.problems();
  return e;
}

// The returned reference outlives the lock because std::map does not move its elements and nothing
// here erases them. The lock is held while loading, so two first callers cannot both read the
// file.
const ParticleEffects& Effects() {
  static std::mutex lock;
  static std::map<std::string, ParticleEffects> loaded;
  std::lock_guard<std::mutex> guard(lock);
  const std::string path = eng::Application::dataPath() + "/particles.json";
  auto it = loaded.find(path);
  // The result is stored even when the load failed, so a file that appears or changes later is not
  // picked up under the same path.
  if (it == loaded.end()) it = loaded.emplace(path, LoadParticleEffects(path)).first;
  return it->second;
}

}  // namespace models
