/*
 * Turns a level's JSON file into a LevelSpec and checks it on the way. LoadLevel opens the file,
 * ReadLevel reads the fields and hands each person, vehicle and officer to its own reader, and
 * faults collect in the DataReader instead of stopping the work. An entry with an error is left
 * out while the rest of the level is still read. PlaceOnCity is a separate later step that needs
 * the city's layout: it fills in ground heights and checks that places make sense there.
 */
#include "scenes/LevelFile.h"

#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "state/StaticVariables.h"

namespace scenes {

using eng::kDeg2Rad;

// These names are also the spelling used in level files, since ReadState compares against them;
// changing one changes the file format.
const char* RouteStateName(RouteState s) {
  switch (s) {
    case RouteState::Idle: return "Idle";
    case RouteState::Run: return "Run";
    case RouteState::Walk: return "Walk";
    case RouteState::Dead: return "Dead";
    case RouteState::ShootPlayer: return "ShootPlayer";
    case RouteState::KneeDown: return "KneeDown";
  }
  return "?";
}

// Returns a pointer into this object, so the caller can set the flag through it, or null for an
// unknown name. The array must list the flags in the order of kNames, here and in Names(), or a
// name would switch the wrong flag.
bool* WearableSet::Field(std::string_view name) {
  bool* fields[] = {&Gun, &Hat, &Suitcase, &Headphone, &Bag, &SuicideBomb, &Phone, &Sit};
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return fields[i];
  return nullptr;
}

std::vector<std::string> WearableSet::Names() const {
  const bool fields[] = {Gun, Hat, Suitcase, Headphone, Bag, SuicideBomb, Phone, Sit};
  std::vector<std::string> out;
  for (size_t i = 0; i < kNames.size(); ++i)
    if (fields[i]) out.emplace_back(kNames[i]);
  return out;
}

// Adds the flags as 0 or 1. Police officers are not counted.
int LevelSpec::targetCount() const {
  int n = 0;
  for (auto& p : people) n += p.isTarget;
  for (auto& v : vehicles) n += v.isTarget;
  return n;
}

// Pads the number to two digits: level 3 gives "/levels/level_03.json" under the data directory.
std::string LevelFilePath(const std::string& dataDir, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%02d.json", level);
  return dataDir + "/levels/" + name;
}

namespace {

bool ReadState(const DataNode& n, RouteState& out) {
  std::string s = n.String("", true, true);
  // Tries the enum values 0 to 5 by name, so a state added to the enum needs this bound raised as
  // well. The comparison is case-sensitive.
  for (int i = 0; i <= 5; ++i)
    if (s == RouteStateName(RouteState(i))) {
      out = RouteState(i);
      return true;
    }
  // An empty string means that String has already reported the value, so a second message is held
  // back. `out` keeps its earlier value on failure.
  if (!s.empty()) n.Error("unknown animation state \"" + s + "\" (expected Idle, Run, Walk, Dead, ShootPlayer or KneeDown)");
  return false;
}

// False when the point cannot be used (the person is then left out).
bool ReadRoutePoint(const DataNode& n, RoutePoint& p, bool first) {
  if (!n.ExpectObject(true)) return false;
  n.AllowOnly({"at", "state", "idle", "suitcase"});
  // The readers in this file judge success by comparing the error count before and after. That
  // catches errors from nested reads without testing each result, which is why the result of
  // ReadState can be ignored below.
  size_t before = n.reader().errorCount();
  if (n["at"].present()) {
    if (auto at = n["at"].Point(true, &p.explicitHeight)) {
      p.hasPoint = true;
      p.point = *at;
    }
  } else if (first) {
    n["at"].Error("missing: the person is created at the first point of its route");
  }
  ReadState(n["state"], p.state);
  // This field holds either a number of seconds or the word "hold". Both end up in idleTime, where
  // kHoldForever is the mark that ReadPerson looks for at the end of a route.
  DataNode idle = n["idle"];
  if (idle.isString()) {
    if (idle.String("") == "hold")
      p.idleTime = kHoldForever;
    else
      idle.Error("expected seconds or \"hold\"");
  } else {
    p.idleTime = idle.Float(0.f, false, 0.f, 3600.f);
  }
  p.suitcaseToggle = n["suitcase"].Bool(false);
  // Checked only while the point has no other error. A Walk point without "at" is reported here,
  // but one with a malformed "at" has had its message already.
  if ((p.state == RouteState::Walk || p.state == RouteState::Run) && !p.hasPoint && n.reader().errorCount() == before)
    n["at"].Error(std::string("a ") + RouteStateName(p.state) + " point needs a place to go to");
  return n.reader().errorCount() == before;
}

bool ReadPerson(const DataNode& n, size_t index, PersonSpawn& p) {
  if (!n.ExpectObject(true)) return false;
  n.AllowOnly({"name", "target", "loop", "shootsBack", "failsOnAlert", "escapes", "delay", "wearables", "route"});
  size_t before = n.reader().errorCount();
  // The position in the file, not in L.people. If people[0] is rejected, the next person is first
  // in the list but keeps index 1, so PlaceOnCity still names the right field.
  p.index = int(index);
  // Read before the name because the default name depends on it: the first entry becomes
  // "Target_1" or "Civilian_1".
  p.isTarget = n["target"].Bool(false, true);
  p.name = n["name"].String((p.isTarget ? "Target_" : "Civilian_") + std::to_string(index + 1), false, true);
  p.isLoopable = n["loop"].Bool(false);
  p.isAttackOnAlert = n["shootsBack"].Bool(false);
  p.isAlertLevelFail = n["failsOnAlert"].Bool(false);
  p.escapes = n["escapes"].Bool(false);
  p.delay = n["delay"].Float(0.f, false, 0.f, 600.f);
  if (!p.isTarget && (p.isAttackOnAlert || p.isAlertLevelFail))
    n[p.isAttackOnAlert ? "shootsBack" : "failsOnAlert"].Error("only a target reacts to a hit it survives; a civilian dies of any hit");

  DataNode w = n["wearables"];
  if (w.ExpectArray(false)) {
    for (size_t i = 0; i < w.size(); ++i) {
      std::string name = w[i].String("", true, true);
      if (name.empty()) continue;
      bool* f = p.wearables.Field(name);
      if (!f)
        w[i].Error("unknown wearable \"" + name + "\" (expected Gun, Hat, Suitcase, Headphone, Bag, SuicideBomb, Phone or Sit)");
      else
        *f = true;
    }
  }

  DataNode route = n["route"];
  if (route.ExpectArray(true, 1)) {
    for (size_t i = 0; i < route.size(); ++i) {
      RoutePoint rp;
      ReadRoutePoint(route[i], rp, i == 0);
      // Even a faulty point is added, which keeps indices equal to those in the file; the error it
      // left behind rejects the whole person below.
      p.route.push_back(rp);
    }
  }
  // The checks below use the first and last route points. Getting past this line guarantees that
  // the route is not empty and that its first point has a place.
  if (n.reader().errorCount() != before) return false;

  // Only Walk and Run points are walked to: a person waits where it stands.
  Vec3 here = p.route.front().point;
  // `here` follows the person along the route. With Idle at (0, 0), Walk to (5, 0) and Idle at (8,
  // 0), it is (5, 0) at the last point, 3 units away, so a warning is given. A warning does not
  // cost the person its place in the level.
  for (size_t i = 0; i < p.route.size(); ++i) {
    const RoutePoint& rp = p.route[i];
    if (!rp.hasPoint) continue;
    if (rp.state == RouteState::Walk || rp.state == RouteState::Run)
      here = rp.point;
    else if (i > 0 && std::hypot(rp.point.x - here.x, rp.point.z - here.z) > 0.01f)
      route[i]["at"].Warning(std::string("a ") + RouteStateName(rp.state) +
                             " point is not walked to: the person waits where it stands, not here");
  }

  // A route that does not loop ends; unless that is the escape, the person must stay at its end.
  if (p.isLoopable && p.escapes) {
    n["escapes"].Error("a looping route never ends, so it cannot escape");
  } else if (!p.isLoopable && !p.escapes && p.route.back().idleTime < kHoldForever) {
    n["route"].Error("the route ends (and the mission fails when a person walks past its end): end it with "
                     "\"idle\": \"hold\", make it loop, or set \"escapes\"");
  }
  return n.reader().errorCount() == before;
}

bool ReadVehicle(const DataNode& n, size_t index, VehicleSpawn& v) {
  if (!n.ExpectObject(true)) return false;
  n.AllowOnly({"name", "target", "police", "loop", "delay", "route"});
  size_t before = n.reader().errorCount();
  v.index = int(index);
  v.isTarget = n["target"].Bool(false, true);
  v.isPolice = n["police"].Bool(false);
  v.name = n["name"].String((v.isPolice ? "PoliceCar_" : "Vehicle_") + std::to_string(index + 1), false, true);
  v.loop = n["loop"].Bool(false);
  v.delay = n["delay"].Float(0.f, false, 0.f, 600.f);
  DataNode route = n["route"];
  if (route.ExpectArray(true, 2)) {
    for (size_t i = 0; i < route.size(); ++i) {
      bool hasY = false;
      // A bad point is skipped, which shortens the route, but its error also rejects the vehicle.
      // In a vehicle that is kept, the indices therefore still match the file.
      if (auto p = route[i].Point(true, &hasY)) v.route.push_back(*p);
    }
  }
  if (v.isTarget && v.isPolice) n["police"].Error("a police car cannot be a target");
  // Any vehicle that reaches the end of a route that does not loop fails the mission.
  if (!v.isTarget && !v.loop && n.reader().errorCount() == before)
    n["loop"].Error("a vehicle that is not a target must loop: reaching the end of its route fails the mission");
  return n.reader().errorCount() == before;
}

bool ReadOfficer(const DataNode& n, size_t index, PoliceSpawn& o) {
  if (!n.ExpectObject(true)) return false;
  n.AllowOnly({"name", "at", "yaw", "stand"});
  size_t before = n.reader().errorCount();
  o.index = int(index);
  o.name = n["name"].String("Police_" + std::to_string(index + 1), false, true);
  // Remembers whether a height was written, because PlaceOnCity replaces the height only when it
  // was not.
  if (auto at = n["at"].Point(true, &o.explicitHeight)) o.position = *at;
  o.yaw = n["yaw"].Float(0.f, false, -360.f, 360.f);
  o.isStand = n["stand"].Bool(true);
  return n.reader().errorCount() == before;
}

}  // namespace

// Gives back a usable spec even for a bad file; whether it was good is known only from the
// reader's problems. An expectedLevel of 0 or less means that the file's own number is accepted.
LevelSpec ReadLevel(DataReader& reader, int expectedLevel) {
  LevelSpec L;
  L.level = expectedLevel;
  L.scene = std::string(StaticVariables::SceneOfLevel(expectedLevel));
  L.contentIndex = StaticVariables::LevelIndexInScene(expectedLevel);
  DataNode root = reader.root();
  if (!root.ExpectObject(true)) return L;
  root.AllowOnly({"level", "scene", "contentIndex", "title", "description", "reqFireRate", "task", "iTotalTarget",
                  "isOnlyHeadSot", "firingPoint", "people", "vehicles", "police"});
  L.fromFile = true;

  // The expected number is also the default, so a missing or unusable value gives one error and no
  // mismatch on top. If 3 is expected and the file says 5, the error is recorded and L.level stays
  // 3.
  int level = root["level"].Int(expectedLevel, true, 1, StaticVariables::iTotalLevels);
  if (expectedLevel > 0 && level != expectedLevel)
    root["level"].Error("says level " + std::to_string(level) + " but the file is for level " + std::to_string(expectedLevel));
  else
    L.level = level;
  // Looked up again because L.level may just have come from the file. The tables in
  // StaticVariables decide the scene and content index; the file's values are only compared with
  // them and never stored.
  std::string_view wantScene = StaticVariables::SceneOfLevel(L.level);
  int wantIndex = StaticVariables::LevelIndexInScene(L.level);
  std::string scene = root["scene"].String(std::string(wantScene), true, true);
  if (scene != wantScene)
    root["scene"].Error("level " + std::to_string(L.level) + " is played in \"" + std::string(wantScene) + "\", not \"" +
                        scene + "\"");
  L.scene = std::string(wantScene);
  int index = root["contentIndex"].Int(wantIndex, true, 0, 6);
  if (index != wantIndex)
    root["contentIndex"].Error("level " + std::to_string(L.level) + " is content " + std::to_string(wantIndex) + " of \"" +
                               L.scene + "\", not " + std::to_string(index));
  L.contentIndex = wantIndex;

  L.title = root["title"].String("LEVEL " + std::to_string(L.level));
  L.description = root["description"].String("");
  L.reqFireRate = root["reqFireRate"].Int(20, false, 0, 10000);
  L.task = root["task"].String("", true, true);
  L.iTotalTarget = root["iTotalTarget"].Int(1, true, 1, 100);
  L.isOnlyHeadSot = root["isOnlyHeadSot"].Bool(false);
  L.firingPoint = ReadFiringPoint(root["firingPoint"], L.firingPoint, true);

  DataNode people = root["people"];
  if (people.ExpectArray(false))
    for (size_t i = 0; i < people.size(); ++i) {
      PersonSpawn p;
      // A rejected person is left out and reading goes on, so one run reports the faults of every
      // entry.
      if (ReadPerson(people[i], i, p)) L.people.push_back(std::move(p));
    }
  DataNode vehicles = root["vehicles"];
  if (vehicles.ExpectArray(false))
    for (size_t i = 0; i < vehicles.size(); ++i) {
      VehicleSpawn v;
      if (ReadVehicle(vehicles[i], i, v)) L.vehicles.push_back(std::move(v));
    }
  DataNode police = root["police"];
  if (police.ExpectArray(false))
    for (size_t i = 0; i < police.size(); ++i) {
      PoliceSpawn o;
      if (ReadOfficer(police[i], i, o)) L.police.push_back(std::move(o));
    }

  // Counted after the lists are filled, so a target that was rejected is missing here and can
  // cause this error as well.
  int targets = L.targetCount();
  if (L.iTotalTarget > targets) {
    root["iTotalTarget"].Error("asks for " + std::to_string(L.iTotalTarget) + " kills but the level has " +
                               std::to_string(targets) + " target" + (targets == 1 ? "" : "s"));
    // Lowers the goal to what the level offers, but never below 1: a goal of 3 with 2 targets
    // becomes 2, and with none it becomes 1.
    L.iTotalTarget = std::max(targets, 1);
  }
  return L;
}

LevelSpec LoadLevel(const std::string& path, int expectedLevel, std::vector<DataProblem>* problems) {
  DataReader reader(path);
  LevelSpec L;
  if (reader.LoadFile(path)) {
    L = ReadLevel(reader, expectedLevel);
  } else {
    // When the file cannot be read, the spec still says which level, scene and content index it
    // stands for; the other fields keep their defaults.
    L.level = expectedLevel;
    L.scene = std::string(StaticVariables::SceneOfLevel(expectedLevel));
    L.contentIndex = StaticVariables::LevelIndexInScene(expectedLevel);
  }
  // Copied out because the reader ends with this function. The caller's list is replaced, not
  // extended.
  if (problems) *problems = reader.problems();
  return L;
}

// Changes heights in the spec and reports misplaced points, but removes nothing. The caller must
// look at the reader to learn whether the level fits the city.
void PlaceOnCity(LevelSpec& L, const CityLayout& city, DataReader& reader) {
  auto check = [&](Vec3& p, bool explicitHeight, const std::string& field) {
    if (explicitHeight) {
      if (p.y < 0.f) reader.Report(field, "lies under the ground");
      // A height given in the file is kept, and the surface below is not checked, so a person can
      // stand on something raised.
      return;
    }
    if (!city.IsWalkable(p.x, p.z))
      reader.Report(field, std::string("is on ") + SurfaceName(city.SurfaceAt(p.x, p.z)) +
                               ", not on a street, pavement or plaza");
    // Runs after a failed surface check too, so the point gets a ground height either way.
    p.y = city.GroundHeightAt(p.x, p.z);
  };
  for (size_t i = 0; i < L.people.size(); ++i)
    for (size_t k = 0; k < L.people[i].route.size(); ++k) {
      RoutePoint& rp = L.people[i].route[k];
      if (rp.hasPoint)
        check(rp.point, rp.explicitHeight,
              "people[" + std::to_string(L.people[i].index) + "].route[" + std::to_string(k) + "].at");
    }
  for (auto& v : L.vehicles)
    for (size_t k = 0; k < v.route.size(); ++k) {
      Vec3& p = v.route[k];
      if (city.SurfaceAt(p.x, p.z) != Surface::Street)
        reader.Report("vehicles[" + std::to_string(v.index) + "].route[" + std::to_string(k) + "]",
                      std::string("is on ") + SurfaceName(city.SurfaceAt(p.x, p.z)) + ", not on a street");
      // Vehicle points are put at height 0 whatever the file gave.
      p.y = 0.f;
    }
  for (auto& o : L.police) check(o.position, o.explicitHeight, "police[" + std::to_string(o.index) + "].at");

  // The player stands on the firing point: it must be on a roof (or another raised floor given
  // with its height), or the body falls.
  const Vec3& fp = L.firingPoint.position;
  // The building's height serves as the roof level, with half a unit of tolerance: under a roof at
  // 30, a firing point at 30.4 passes and one at 30.6 is reported.
  const BuildingSpec* b = city.BuildingAt(fp.x, fp.z);
  if (!b)
    reader.Report("firingPoint.position", "is not on a building");
  else if (std::abs(b->size.y - fp.y) > 0.5f)
    reader.Report("firingPoint.position", "is at height " + std::to_string(fp.y) + " but the roof of \"" + b->name +
                                              "\" is at " + std::to_string(b->size.y));
}

// Gives 20 entries in level order, so level n is at index n - 1. A file that cannot be read still
// adds an entry with default texts, which keeps the later ones in place.
std::vector<LevelDetails> LoadLevelDetails(const std::string& dataDir) {
  std::vector<LevelDetails> out;
  for (int level = 1; level <= 20; ++level) {
    LevelSpec spec = LoadLevel(LevelFilePath(dataDir, level), level);
    out.push_back({spec.title, spec.description, spec.reqFireRate});
  }
  return out;
}

}  // namespace scenes
