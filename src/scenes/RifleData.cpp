/*
 * Turns the rifle JSON into a full list of RifleSpec values. LoadRifles opens the file, ReadRifles
 * walks the array, and ReadRifle and ReadModel read one entry and its nested model. Problems are
 * gathered in the reader while reading goes on, so a bad entry does not cost the others. Fallback
 * values come mostly from a default-constructed struct, so changing a default in the header
 * changes it here too.
 */
#include "scenes/RifleData.h"

#include "state/StaticVariables.h"

namespace scenes {

namespace {

// If the node is not an object, the model keeps the defaults it was constructed with.
void ReadModel(const DataNode& n, RifleModel& m) {
  if (!n.ExpectObject(true)) return;
  n.AllowOnly({"receiverLength", "barrelLength", "barrelRadius", "stockLength", "scopeLength", "scopeRadius",
               "suppressor", "bipod", "color", "accent"});
  // Supplies the fallbacks; the numeric reads below also pass the lowest and highest value
  // allowed.
  RifleModel d;
  m.receiverLength = n["receiverLength"].Float(d.receiverLength, true, 0.1f, 1.f);
  m.barrelLength = n["barrelLength"].Float(d.barrelLength, true, 0.1f, 1.5f);
  m.barrelRadius = n["barrelRadius"].Float(d.barrelRadius, true, 0.003f, 0.05f);
  m.stockLength = n["stockLength"].Float(d.stockLength, true, 0.05f, 1.f);
  m.scopeLength = n["scopeLength"].Float(d.scopeLength, true, 0.05f, 0.8f);
  m.scopeRadius = n["scopeRadius"].Float(d.scopeRadius, true, 0.005f, 0.08f);
  m.suppressor = n["suppressor"].Bool(false);
  m.bipod = n["bipod"].Bool(false);
  m.color = n["color"].Color(d.color, true);
  m.accent = n["accent"].Color(d.accent);
}

RifleSpec ReadRifle(const DataNode& n, int number) {
  RifleSpec r;
  // Number and name are set before the object check, so even an unusable entry comes back
  // identifiable.
  r.number = number;
  r.name = "Rifle " + std::to_string(number);
  if (!n.ExpectObject(true)) return r;
  n.AllowOnly({"number", "name", "model", "normalposition", "aimposition", "retractPos", "speed", "normalFOV", "aimFOV",
               "weaponnormalFOV", "weaponaimFOV", "zoomSliderMax", "ZoomMiltiplier", "spreadNormal", "spreadAim",
               "ammoToReload", "currentammo", "ammo", "damage", "force", "range", "DelayForShoot", "fireAnimSpeed",
               "fireAnimLength", "reloadAnimLength", "readyAnimLength", "shellejectdelay", "projectilecount",
               "twohanded", "isCameraZoomed", "fireSound", "reloadSound", "readySound", "emptySound"});
  // The number in the file is only checked, never stored: if the third entry says 5, an error is
  // recorded and the rifle stays number 3. Its place in the list decides.
  int num = n["number"].Int(number, true, 1, StaticVariables::iTotalGuns);
  if (num != number) n["number"].Error("rifle " + std::to_string(number) + " is out of order (found " + std::to_string(num) + ")");
  RifleSpec d;
  r.name = n["name"].String(r.name, true, true);
  ReadModel(n["model"], r.model);
  r.normalposition = n["normalposition"].Vector3(d.normalposition, true);
  r.aimposition = n["aimposition"].Vector3(d.aimposition, true);
  r.retractPos = n["retractPos"].Vector3(d.retractPos, true);
  r.speed = n["speed"].Float(d.speed, true, 0.01f, 100.f);
  r.normalFOV = n["normalFOV"].Float(d.normalFOV, true, 5.f, 120.f);
  r.aimFOV = n["aimFOV"].Float(d.aimFOV, true, 5.f, 120.f);
  r.weaponnormalFOV = n["weaponnormalFOV"].Float(d.weaponnormalFOV, true, 5.f, 120.f);
  r.weaponaimFOV = n["weaponaimFOV"].Float(d.weaponaimFOV, true, 5.f, 120.f);
  r.zoomSliderMax = n["zoomSliderMax"].Float(d.zoomSliderMax, true, 1.f, 10.f);
  r.ZoomMiltiplier = n["ZoomMiltiplier"].Float(d.ZoomMiltiplier, true, 0.f, 20.f);
  // The zoom slider may not take the aiming field of view to zero or below.
  if (45.f - r.zoomSliderMax * r.ZoomMiltiplier < 1.f) {
    // The single ranges cannot catch this: a slider of 10 and a multiplier of 20 are each allowed,
    // yet give 45 - 200 = -155. The defaults give 45 - 2 * 10 = 25.
    n["zoomSliderMax"].Error("with ZoomMiltiplier it zooms to a field of view below 1 degree");
    // Both values are reset as a pair. Restoring only the multiplier could still fail: a slider of
    // 10 with the default 10 gives 45 - 100 = -55.
    r.zoomSliderMax = d.zoomSliderMax;
    r.ZoomMiltiplier = d.ZoomMiltiplier;
  }
  r.spreadNormal = n["spreadNormal"].Float(d.spreadNormal, true, 0.f, 1.f);
  r.spreadAim = n["spreadAim"].Float(d.spreadAim, true, 0.f, 1.f);
  // A magazine holds at least one round, while the loaded and spare rounds may start at zero.
  r.ammoToReload = n["ammoToReload"].Int(d.ammoToReload, true, 1, 1000);
  r.currentammo = n["currentammo"].Int(d.currentammo, true, 0, 1000);
  r.ammo = n["ammo"].Int(d.ammo, true, 0, 100000);
  r.damage = n["damage"].Float(d.damage, true, 0.f, 100000.f);
  r.force = n["force"].Float(d.force, true, 0.f, 1e6f);
  r.range = n["range"].Float(d.range, true, 1.f, 10000.f);
  r.DelayForShoot = n["DelayForShoot"].Float(d.DelayForShoot, true, 0.f, 30.f);
  r.fireAnimSpeed = n["fireAnimSpeed"].Float(d.fireAnimSpeed, true, 0.01f, 10.f);
  r.fireAnimLength = n["fireAnimLength"].Float(d.fireAnimLength, true, 0.01f, 10.f);
  r.reloadAnimLength = n["reloadAnimLength"].Float(d.reloadAnimLength, true, 0.01f, 30.f);
  r.readyAnimLength = n["readyAnimLength"].Float(d.readyAnimLength, true, 0.01f, 10.f);
  r.shellejectdelay = n["shellejectdelay"].Float(d.shellejectdelay, true, 0.f, 10.f);
  r.projectilecount = n["projectilecount"].Int(d.projectilecount, true, 1, 64);
  r.twohanded = n["twohanded"].Bool(d.twohanded, true);
  r.isCameraZoomed = n["isCameraZoomed"].Bool(d.isCameraZoomed, true);
  // Only names are read here; whether such a sound exists shows up when the rig loads it.
  r.fireSound = n["fireSound"].String(d.fireSound, true, true);
  r.reloadSound = n["reloadSound"].String(d.reloadSound, true, true);
  r.readySound = n["readySound"].String(d.readySound, true, true);
  r.emptySound = n["emptySound"].String(d.emptySound, true, true);
  return r;
}

}  // namespace

std::vector<RifleSpec> ReadRifles(DataReader& reader) {
  std::vector<RifleSpec> out;
  DataNode root = reader.root();
  DataNode list = root["rifles"];
  // The array check and the key check run only under a usable root.
  if (root.ExpectObject(true)) {
    root.AllowOnly({"rifles"});
    list.ExpectArray(true);
  }
  const int n = StaticVariables::iTotalGuns;
  // A wrong count is recorded but does not stop the reading, and the isArray test keeps it from
  // being reported for something that is no array.
  if (list.isArray() && list.size() != size_t(n))
    list.Error("expected " + std::to_string(n) + " rifles, found " + std::to_string(list.size()));
  // Runs over the expected count, not the file's: with 30 expected, a list of 28 gets defaults for
  // 29 and 30, and entries past the 30th are not read.
  for (int i = 0; i < n; ++i) {
    if (size_t(i) < list.size()) {
      // List positions start at 0 and rifle numbers at 1.
      out.push_back(ReadRifle(list[size_t(i)], i + 1));
    } else {
      RifleSpec r;
      r.number = i + 1;
      r.name = "Rifle " + std::to_string(i + 1);
      out.push_back(r);
    }
  }
  return out;
}

std::vector<RifleSpec> LoadRifles(const std::string& path, std::vector<DataProblem>* problems) {
  DataReader reader(path);
  std::vector<RifleSpec> rifles;
  if (reader.LoadFile(path)) {
    rifles = ReadRifles(reader);
  } else {
    // A file that cannot be loaded still gives the full numbered list, so callers can index it
    // without a special case.
    for (int i = 1; i <= StaticVariables::iTotalGuns; ++i) {
      rifles.emplace_back();
      rifles.back().number = i;
      rifles.back().name = "Rifle " + std::to_string(i);
    }
  }
  // Copied last, so it covers loading and reading alike. It replaces whatever the caller's vector
  // held, and a null pointer skips it.
  if (problems) *problems = reader.problems();
  return rifles;
}

}  // namespace scenes
