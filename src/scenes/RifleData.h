#pragma once
// The 30 rifles (data/rifles.json, written by tools/make_rifles.py): the model's proportions and
// the per-rifle values of the weapon component. Field names are the weapon component's.
#include <string>
#include <vector>

#include "core/Math.h"
#include "scenes/DataReader.h"

namespace scenes {

struct RifleModel {
  float receiverLength = 0.34f;
  float barrelLength = 0.45f;
  float barrelRadius = 0.012f;
  float stockLength = 0.26f;
  float scopeLength = 0.22f;
  float scopeRadius = 0.022f;
  bool suppressor = false;
  bool bipod = false;
  Vec4 color{0.3f, 0.28f, 0.26f, 1.f};
  Vec4 accent{0.6f, 0.5f, 0.3f, 1.f};
  float length() const { return receiverLength + barrelLength + stockLength; }
};

struct RifleSpec {
  int number = 1;
  std::string name;
  RifleModel model;
  Vec3 normalposition{0.22f, -0.2f, 0.45f};
  Vec3 aimposition{0.f, -0.095f, 0.3f};
  Vec3 retractPos{0.25f, -0.5f, 0.2f};
  float speed = 1.6f;
  float normalFOV = 65.f, aimFOV = 45.f, weaponnormalFOV = 32.f, weaponaimFOV = 20.f;
  float zoomSliderMax = 2.f;
  float ZoomMiltiplier = 10.f;
  float spreadNormal = 0.08f, spreadAim = 0.02f;
  int ammoToReload = 20, currentammo = 20, ammo = 200;
  float damage = 50.f, force = 500.f, range = 100.f;
  float DelayForShoot = 1.f;
  float fireAnimSpeed = 1.1f;
  float fireAnimLength = 0.35f, reloadAnimLength = 2.f, readyAnimLength = 0.6f;
  float shellejectdelay = 0.25f;
  int projectilecount = 1;
  bool twohanded = true;
  bool isCameraZoomed = false;
  std::string fireSound = "gunshot_light", reloadSound = "reload", readySound = "zoom", emptySound = "countdown_tick";
};

// Reads the rifle list. The result always holds rifles 1..30 in order: a rifle that is missing
// or unusable gets the default values (and an error names it).
std::vector<RifleSpec> ReadRifles(DataReader& reader);
std::vector<RifleSpec> LoadRifles(const std::string& path, std::vector<DataProblem>* problems = nullptr);

}  // namespace scenes
