// The engine layer speaks its own vocabulary: names taken over from another engine's public API
// must not come back into the public headers. Each row is a name that once was there, with the
// word we use instead, so a failure says what to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Retired {
  const char* name;
  const char* ours;
};

constexpr Retired kRetired[] = {
    {"GameObject", "SceneObject"},
    {"gameObject", "sceneObject"},
    {"PlayerPrefs", "Preferences"},
    {"RectTransform", "LayoutRect"},
    {"ScrollRect", "ScrollView"},
    {"RectMask2D", "ClipMask"},
    {"EventTrigger", "PointerCallbacks"},
    {"Selectable", "Control"},
    {"DontDestroyOnLoad", "KeepAcrossLoads"},
    {"StartCoroutine", "StartRoutine"},
    {"StopCoroutine", "StopRoutine"},
    {"StopAllCoroutines", "StopAllRoutines"},
    {"WaitForSeconds", "WaitSeconds"},
    {"WaitForSecondsRealtime", "WaitRealSeconds"},
    {"Invoke", "CallLater"},
    {"InvokeRepeating", "CallRepeating"},
    {"CancelInvoke", "CancelCall"},
    {"IsInvoking", "HasPendingCall"},
    {"SendMessage", "DeliverMessage"},
    {"BroadcastMessage", "DeliverMessageToTree"},
    {"SceneManager", "SceneLoader"},
    {"LoadSceneAsync", "LoadSceneInBackground"},
    {"allowSceneActivation", "activationAllowed"},
    {"AsyncOperation", "BackgroundTask"},
    {"FindObjectOfType", "FindFirst"},
    {"FindObjectsOfType", "FindAll"},
    {"FindGameObjectsWithTag", "FindAllByTag"},
    {"Instantiate", "SpawnTemplate"},
    {"deltaTime", "frameTime"},
    {"fixedDeltaTime", "stepTime"},
    {"unscaledDeltaTime", "realFrameTime"},
    {"unscaledTime", "realTime"},
    {"timeScale", "clockScale"},
    {"realtimeSinceStartup", "realTime"},
    {"RaycastHit", "RayHit"},
    {"Raycast", "CastRay"},
    {"NavMeshAgent", "NavAgent"},
    {"Rigidbody", "RigidBody"},
    {"Awake", "OnCreated"},
    {"Start", "OnFirstFrame"},
    {"Update", "OnFrame"},
    {"FixedUpdate", "OnPhysicsStep"},
    {"LateUpdate", "OnAfterFrame"},
    {"OnEnable", "OnEnabled"},
    {"OnDisable", "OnDisabled"},
    {"OnDestroy", "OnDestroyed"},
    {"OnTriggerEnter", "OnTriggerEntered"},
    {"OnTriggerExit", "OnTriggerLeft"},
    {"OnCollisionEnter", "OnContactBegan"},
    {"OnCollisionExit", "OnContactEnded"},
    {"OnApplicationFocus", "OnFocusChanged"},
    {"OnApplicationPause", "OnPauseChanged"},
    {"OnApplicationQuit", "OnQuitting"},
    {"activeSelf", "selfActive"},
    {"activeInHierarchy", "activeInTree"},
    {"isActiveAndEnabled", "enabledAndActive"},
    {"CompareTag", "HasTag"},
    {"SetPlayOnAwake", "SetPlayWhenCreated"},
    {"GetKeyDown", "KeyPressed"},
    {"GetMouseButtonDown", "MousePressed"},
    {"KeyCode", "KeyId"},
    {"EngineSystem", "EngineService"},
    {"startLifetime", "lifetime"},
    {"rateOverTime", "emissionRate"},
    {"gravityModifier", "gravityScale"},
    {"simulationSpace", "emitSpace"},
};

// The public headers: every include/ folder of the engine's modules.
std::vector<std::filesystem::path> PublicHeaders() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path root = std::filesystem::path(SNIPER_SOURCE_DIR) / "src" / "platform";
  for (const auto& module : std::filesystem::directory_iterator(root)) {
    const auto include = module.path() / "include";
    if (!std::filesystem::is_directory(include)) continue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(include))
      if (f.is_regular_file() && f.path().extension() == ".h") out.push_back(f.path());
  }
  return out;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Vocabulary, PublicHeadersUseNoRetiredName) {
  const auto headers = PublicHeaders();
  ASSERT_FALSE(headers.empty()) << "no public headers found under src/platform/*/include";
  // A word on its own, so `OnFirstFrame` does not match `Start`; quoted texts are data.
  std::vector<std::regex> words;
  for (const auto& r : kRetired)
    words.emplace_back(std::string("(^|[^A-Za-z0-9_\"])") + r.name + "($|[^A-Za-z0-9_\"])", std::regex::optimize);
  for (const auto& h : headers) {
    const std::string text = Read(h);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      for (size_t i = 0; i < words.size(); ++i) {
        const auto& r = kRetired[i];
        if (line.find(r.name) == std::string::npos) continue;
        EXPECT_FALSE(std::regex_search(line, words[i]))
            << h.lexically_relative(SNIPER_SOURCE_DIR).string() << ":" << number << " uses \"" << r.name
            << "\"; the engine's word is \"" << r.ours << "\"\n  " << line;
      }
    }
  }
}

}  // namespace
