/*
 * Provides the script commands level, scene and fire, the CityScene dump section, and the checks
 * and start-up steps behind them. The two loading commands check their argument, note the count of
 * scene loads, ask for the load and return a result whose untilDone tells when the scene is
 * running. That count is raised by the handler from WatchSceneLoads, so without it neither command
 * would ever finish. The fire command passes its work to the click command, and the dump reads the
 * live game objects.
 */
#include "scenes/SceneCommands.h"

#include "ads/AdManager.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "core/Utf8.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "menu/CommonUIHandler.h"
#include "render/Camera.h"
#include "scenes/StartUpScenes.h"
#include "scenes/ZoomView.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

namespace scenes {

namespace {

// Scene loads seen by the handler WatchSceneLoads adds, so `level` knows when its city is in.
long g_sceneLoads = GameStatic(&g_sceneLoads, "scenes::g_sceneLoads", 0L);

constexpr const char* kFireButton = "MissionCanvas/HUD/FireButton";

// Done once the scene is in and what it made has run its first frames (as for `level`).
std::function<bool()> UntilSceneStarted(long loadsBefore, std::string scene) {
  // Held through a shared pointer because std::function copies its closure: all copies must see
  // the same frame number. -1 means the load has not been seen yet.
  auto loadedAt = std::make_shared<long>(-1);
  return [loadsBefore, scene = std::move(scene), loadedAt] {
    eng::Engine& e = eng::Engine::Get();
    if (*loadedAt < 0) {
      // Both tests are needed. The name alone would match at once when the active scene is loaded
      // again, as between two levels of one city, and the count alone would accept the load of a
      // different scene.
      if (g_sceneLoads == loadsBefore || e.activeScene().name != scene) return false;
      *loadedAt = e.frameCount();
    }
    // A load noticed in frame 100 is done from frame 103 on.
    return e.frameCount() > *loadedAt + 2;
  };
}

eng::CommandResult LevelCommand(const std::vector<std::string>& a) {
  if (a.size() != 1) return eng::CommandResult::Fail("level: expected N (1.." + std::to_string(StaticVariables::iTotalLevels) + ")");
  int level = 0;
  std::string why = CheckLevelNumber(a[0], &level);
  if (!why.empty()) return eng::CommandResult::Fail("level: " + why);
  // Read before StartLevel: if the load completed inside that call, a later reading would already
  // include it and the wait would not end.
  const long loadsBefore = g_sceneLoads;
  const std::string scene = CitySceneForLevel(level);
  StartLevel(level);
  eng::CommandResult r;
  // GameManager starts in the first frame after the load and switches on the rifle, which starts
  // in the next.
  r.untilDone = UntilSceneStarted(loadsBefore, scene);
  return r;
}

// The name is checked before anything is created, so a wrong one changes nothing. Unlike
// StartLevel, this leaves the current level and str_SceneToLoad as they are.
eng::CommandResult SceneCommand(const std::vector<std::string>& a) {
  if (a.size() != 1) return eng::CommandResult::Fail("scene: expected NAME (a registered scene)");
  eng::Engine& e = eng::Engine::Get();
  if (!e.HasScene(a[0])) return eng::CommandResult::Fail("scene: there is no scene '" + eng::PrintableText(a[0]) + "'");
  const long loadsBefore = g_sceneLoads;
  CreateLongLivedObjects();
  if (AdManager::instance) AdManager::instance->SkipStartUp();
  e.LoadScene(a[0]);
  eng::CommandResult r;
  r.untilDone = UntilSceneStarted(loadsBefore, a[0]);
  return r;
}

// Looks the click command up when run, so the order of registration does not matter. Its result is
// passed on whole, with the error prefixed so that it names the command the script used.
eng::CommandResult FireCommand(const std::vector<std::string>& a) {
  if (!a.empty()) return eng::CommandResult::Fail("fire: takes no arguments");
  const eng::ScriptCommands::Entry* click = eng::ScriptCommands::Find("click");
  if (!click) return eng::CommandResult::Fail("fire: the UI's click command is not registered");
  eng::CommandResult r = click->handler({kFireButton});
  if (!r.ok) r.error = "fire: " + r.error;
  return r;
}

// The section grows only as far as the objects exist: without a GameManager it holds one false
// flag, and without a rig it ends after activeContent. Readers must expect missing keys.
nlohmann::json DumpCityScene() {
  using nlohmann::json;
  json j;
  GameManager* gm = GameManager::_instance;
  j["GameManager"] = gm != nullptr;
  if (!gm) return j;
  j["levels"] = gm->mg_Levels.size();
  j["rifles"] = gm->mg_PlayerGuns.size();
  j["rigs"] = gm->mg_PlayerGunsParent.size();
  j["characterTemplates"] = gm->mg_AICharacters.size();
  j["vehicleTemplates"] = gm->mg_AICars.size();
  j["activeContent"] = LevelData::Instance ? json(LevelData::Instance->sceneObject().name) : json(nullptr);
  const int gun = gm->mi_SelectedGun;
  // The selected gun counts from 1, so gun 1 uses entry 0. Testing for at least 1 first keeps a
  // negative number from becoming a huge size_t.
  eng::SceneObject* rig = gun >= 1 && size_t(gun) <= gm->mg_PlayerGunsParent.size() ? gm->mg_PlayerGunsParent[size_t(gun - 1)] : nullptr;
  if (!rig) return j;
  j["rig"] = rig->name;
  j["rigActive"] = rig->activeInTree();
  const eng::Vec3 p = rig->transform().position();
  j["rigPosition"] = {p.x, p.y, p.z};
  j["rigYaw"] = rig->transform().eulerAngles().y;
  // What the player sees: the camera that draws the world and its field of view.
  if (ZoomView* view = rig->GetComponentInChildren<ZoomView>(); view && view->shown()) {
    j["view"] = view->shown()->sceneObject().name;
    j["viewFieldOfView"] = view->shown()->fieldOfView;
  }
  if (LevelData::Instance && LevelData::Instance->_playerPoint) {
    const eng::Transform& fp = *LevelData::Instance->_playerPoint;
    const eng::Vec3 q = fp.position();
    j["firingPoint"] = {q.x, q.y, q.z};
    j["firingYaw"] = fp.eulerAngles().y;
    j["rigToFiringPoint"] = eng::Distance(p, q);
  }
  return j;
}

}  // namespace

// The whole text must be one number: "7" passes, while "7x", " 7", "+7" and an empty text do not.
// A number too large for an int fails the parse, and "0" or "-1" parses but fails the range test.
// The level is written only on success, and the pointer may be null.
std::string CheckLevelNumber(const std::string& text, int* level) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size())
    return "'" + text + "' is not a level number (1.." + std::to_string(StaticVariables::iTotalLevels) + ")";
  if (n < 1 || n > StaticVariables::iTotalLevels)
    return "there is no level " + text + " (levels are 1.." + std::to_string(StaticVariables::iTotalLevels) + ")";
  if (level) *level = n;
  return "";
}

std::string CheckConfigHost(const std::string& url) {
  constexpr size_t kMaxUrlBytes = 2048;
  if (url.size() > kMaxUrlBytes) return "the URL is longer than " + std::to_string(kMaxUrlBytes) + " bytes";
  for (unsigned char c : url)
    if (c <= ' ' || c >= 0x7f) return "the URL holds a space, a control or a non-ASCII character";
  std::string lower = url;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest = 0;
  if (lower.starts_with("http://"))
    rest = 7;
  else if (lower.starts_with("https://"))
    rest = 8;
  else
    return "'" + url + "' is not an http or https URL";
  const size_t end = url.find_first_of("/?#", rest);
  std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority;
  // The colons inside the brackets belong to the address, so this form must be recognised before
  // the split at the first colon.
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return "'" + url + "' has an unclosed IPv6 address";
    host = host.substr(0, close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    host.erase(colon);
    int p = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // A colon with nothing after it is refused, as are "80a", 0 and 65536.
    if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || p < 1 || p > 65535)
      return "'" + url + "' has a bad port";
  }
  if (host.empty()) return "'" + url + "' names no host";
  if (url.find_first_of("?#", rest) != std::string::npos) return "'" + url + "' has a query or fragment; give the host's folder";
  return "";
}

// Does not check the level itself: callers must have passed it through CheckLevelNumber. The level
// and the scene name are stored before the load is requested, which comes last.
void StartLevel(int level) {
  CreateLongLivedObjects();
  // The shared pop-ups (rate, coin claim) serve a mission started directly too.
  CreatePopUpCanvas();
  if (AdManager::instance) AdManager::instance->SkipStartUp();
  StaticVariables::iCurrentLevel(level);
  const std::string scene = CitySceneForLevel(level);
  eng::Log::Info("starting level " + std::to_string(level) + " in \"" + scene + "\"");
  // As Play on the level page stores it: the loading page of a retry after a video reloads it.
  StaticVariables::str_SceneToLoad = scene;
  // Started from the menu, the mission must not stay under the menu's fade overlay.
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->FadeOut();
  eng::SceneLoader::LoadScene(scene);
}

void WatchSceneLoads(eng::Engine& engine) {
  // The handler captures nothing, so it depends on no other object's lifetime. UntilSceneStarted
  // tests only whether the count has changed, not by how much.
  engine.AddSceneLoadedHandler([](const eng::SceneInfo&) { ++g_sceneLoads; });
}

void RegisterSceneCommands() {
  eng::ScriptCommands::Register("level", "level N", LevelCommand);
  eng::ScriptCommands::Register("fire", "fire", FireCommand);
  eng::ScriptCommands::Register("scene", "scene NAME", SceneCommand);
  eng::StateDump::Register("CityScene", DumpCityScene);
}

}  // namespace scenes
