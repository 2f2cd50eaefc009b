// The engine layer speaks its own vocabulary: names taken over from another engine's public API
// must not come back into the public headers. The retired names are kept only as hashes, so the
// project never spells them; each row gives the word we use instead, so a failure says what to
// write.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// 64-bit FNV-1a.
constexpr uint64_t Hash(std::string_view word) {
  // The FNV-1a offset basis. The loop does not run for an empty word, so this value is also the
  // hash of "".
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : word) {
    // The byte goes in as unsigned: a negative char would be sign-extended to 64 bits and change
    // the upper bits of h too. Mixing the byte in before the multiplication is what makes this the
    // 1a variant; the other order gives other hashes and the rows below would no longer match.
    h ^= static_cast<unsigned char>(c);
    // The product wraps modulo 2^64, which is well defined for an unsigned type and part of the
    // algorithm.
    h *= 0x100000001b3ull;
  }
  return h;
}

// One row of the table. A hash cannot be read back into its name, so `ours` is the one readable
// hint a failure can give. It is text for the message and is never looked up itself.
struct Retired {
  uint64_t hash;  // of the retired name
  const char* ours;
};

// Each hash stands for one exact, case-sensitive spelling, which is why SceneObject and
// sceneObject have a row each. Two retired names may lead to the same word of ours, as realTime
// and MoviePlayer show. A new row needs the value Hash gives for the whole identifier, since Words
// never hands over part of one.
constexpr Retired kRetired[] = {
    {0x8e41bf5392f26fe4ull, "SceneObject"},
    {0xe6a7e706b7af70c4ull, "sceneObject"},
    {0x04f9a426bdea6a3aull, "Preferences"},
    {0x231793655b152149ull, "LayoutRect"},
    {0xb8c02588bd7a09faull, "ScrollView"},
    {0x215e9ff5f9b3ae25ull, "ClipMask"},
    {0x168d0295e623e981ull, "PointerCallbacks"},
    {0x228794032ae49c6dull, "Control"},
    {0x9912936c79a20df5ull, "KeepAcrossLoads"},
    {0xc19217a04c7d068full, "StartRoutine"},
    {0x37e1717732e4f5e5ull, "StopRoutine"},
    {0x1e780e14748deb8full, "StopAllRoutines"},
    {0x614b9b7589cb6accull, "WaitSeconds"},
    {0xcd10c7265b91ce71ull, "WaitRealSeconds"},
    {0x5df6a47198ad908dull, "CallLater"},
    {0xccc828ae899b15ceull, "CallRepeating"},
    {0x38610688e8971eabull, "CancelCall"},
    {0x15b1c0842097a416ull, "HasPendingCall"},
    {0x553156f936eb8eaeull, "DeliverMessage"},
    {0x96d151fe956a6673ull, "DeliverMessageToTree"},
    {0x196173b8fb6082a2ull, "SceneLoader"},
    {0x46a5e35e4a2b61d9ull, "LoadSceneInBackground"},
    {0xf552322b7be7c192ull, "activationAllowed"},
    {0x0b088876fa6dccecull, "BackgroundTask"},
    {0x1788387e0e2b351cull, "FindFirst"},
    {0x6b3e8a2079c45b8full, "FindAll"},
    {0x78644038bd20f904ull, "FindAllByTag"},
    {0xcb054eedc65ec35bull, "SpawnTemplate"},
    {0x6c4b50d3ddccc958ull, "frameTime"},
    {0xae11001105f4810cull, "stepTime"},
    {0x8b26b3512d0e2acbull, "realFrameTime"},
    {0xdc136b4dbd8cf0fdull, "realTime"},
    {0x21eb927eab8bf7beull, "clockScale"},
    {0xd2e6c71ae1d39f63ull, "realTime"},
    {0xe5dd988d5a1e6035ull, "RayHit"},
    {0xe8a4dcfd51ac05c0ull, "CastRay"},
    {0x3e97ffbee1a2e1e8ull, "NavAgent"},
    {0x29cb18cabb0743e8ull, "RigidBody"},
    {0x1ea9b2a8da03afdcull, "OnCreated"},
    {0xae1c7f13b7c0c47full, "OnFirstFrame"},
    {0x8b0432eecbd8b034ull, "OnFrame"},
    {0x2727e1d201b955d8ull, "OnPhysicsStep"},
    {0xe4c28595d660c8c0ull, "OnAfterFrame"},
    {0xd5cb69096d14f60full, "OnEnabled"},
    {0x9842bee72d199d0cull, "OnDisabled"},
    {0xa91876e3b04ebe8aull, "OnDestroyed"},
    {0x30a731c63b0a730aull, "OnTriggerEntered"},
    {0x49c590b01a1dd57cull, "OnTriggerLeft"},
    {0xec2a8f9e2b4b842eull, "OnContactBegan"},
    {0xcff7eac00663e5b8ull, "OnContactEnded"},
    {0xe729d3f352d0f402ull, "OnFocusChanged"},
    {0x819c305d479d5b58ull, "OnPauseChanged"},
    {0xfb7ef4159dade535ull, "OnQuitting"},
    {0x2cb7f0ba48a351e1ull, "selfActive"},
    {0x2ab4aca957055a87ull, "activeInTree"},
    {0xc9c6c39ca9689999ull, "enabledAndActive"},
    {0xd1af29880de62a1cull, "HasTag"},
    {0x0add3dbb15cbf6cfull, "SetPlayWhenCreated"},
    {0xa084067d1907d596ull, "KeyPressed"},
    {0x57abe5d15a1d1d42ull, "MousePressed"},
    {0x9798b557a5b84009ull, "KeyId"},
    {0x6228134e8867e302ull, "EngineService"},
    {0x51bc746fd27fd5d4ull, "lifetime"},
    {0xa234fe5a9a5d277cull, "emissionRate"},
    {0x631fb7a0f7d92fd0ull, "gravityScale"},
    {0x3e61b59a6ff03150ull, "emitSpace"},
    {0x9826dad3db0d4eb4ull, "AnimGraph"},
    {0x060fa54fe06ea234ull, "AnimGraphDef"},
    {0xcf3495af8f153e89ull, "GraphState"},
    {0xc01a3ff588f3b17eull, "ClipState"},
    {0x9f7228af2c525437ull, "ClipEvent"},
    {0xa602e3fd3f2d98fdull, "ClipPlayer"},
    {0x9b0482a5ea4b11edull, "RaiseTrigger"},
    {0xa2de3fde853050aaull, "MoviePlayer::Play"},
    {0xc3fc93b40e9660cfull, "MoviePlayer"},
    {0x9bb346b985a98bdeull, "MoviePlayer"},
    {0x82567090c89755beull, "FitMovie"},
    {0x5eb5dd777c824e9bull, "idleSleep"},
    {0x69aa678baaf50a3bull, "SetIdleSleep"},
    {0xb04be4b40587baecull, "kStayAwake"},
    {0xec76bea31d2da648ull, "kSystemIdleSleep"},
};

// The public headers: every include/ folder of the engine's modules.
std::vector<std::filesystem::path> PublicHeaders() {
  // The order of directory iteration is unspecified. It affects the order of failures but not the
  // outcome, as each header is checked by itself.
  std::vector<std::filesystem::path> out;
  // SNIPER_SOURCE_DIR has to come from the build as a string literal.
  const std::filesystem::path root = std::filesystem::path(SNIPER_SOURCE_DIR) / "src" / "platform";
  // This constructor throws when the folder does not exist, so a wrong root ends the test with an
  // exception.
  for (const auto& module : std::filesystem::directory_iterator(root)) {
    const auto include = module.path() / "include";
    // Skips plain files and modules without an include folder; the recursive iterator below would
    // throw on a path that is not there.
    if (!std::filesystem::is_directory(include)) continue;
    for (const auto& f : std::filesystem::recursive_directory_iterator(include))
      if (f.is_regular_file() && f.path().extension() == ".h") out.push_back(f.path());
  }
  return out;
}

// std::isalnum is undefined for negative values other than EOF, hence the cast. Digits count too,
// so a number such as 42 comes out as a word of its own.
bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of a line, comments included; quoted texts are data and are skipped.
std::vector<std::string_view> Words(std::string_view line) {
  // The views point into the caller's buffer, so they are valid only as long as the text behind
  // `line` lives unchanged.
  std::vector<std::string_view> out;
  // The state starts afresh on each call, so a quote left open hides the rest of its own line and
  // nothing on the next.
  bool quoted = false;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    // A quote after a backslash does not toggle the state, so the text "a \"b\" c" is skipped as
    // one piece.
    if (c == '"' && (i == 0 || line[i - 1] != '\\')) {
      quoted = !quoted;
      ++i;
    } else if (!quoted && WordChar(c)) {
      // line[i] is already a word character, so j ends at least one past i and the outer loop
      // always advances.
      size_t j = i;
      while (j < line.size() && WordChar(line[j])) ++j;
      out.push_back(line.substr(i, j - i));
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(Vocabulary, HashesMatchTheirWords) {
  // The hash is what the table stands on: a change to it must show here, not as a silent pass.
  EXPECT_EQ(Hash(""), 0xcbf29ce484222325ull);
  // One full round of the hash: this catches a wrong prime or a swapped order of steps, which the
  // empty word cannot.
  EXPECT_EQ(Hash("a"), 0xaf63dc4c8601ec8cull);
  // Covers each rule once: punctuation splits words, a comment's words count, the quoted pair is
  // dropped, and x1_y stays whole.
  EXPECT_EQ(Words("class Foo; // bar \"Baz qux\" x1_y"), (std::vector<std::string_view>{"class", "Foo", "bar", "x1_y"}));
}

TEST(Vocabulary, PublicHeadersUseNoRetiredName) {
  std::unordered_map<uint64_t, const char*> retired;
  // emplace keeps the first row if a hash is entered twice.
  for (const auto& r : kRetired) retired.emplace(r.hash, r.ours);
  const auto headers = PublicHeaders();
  // Without this stop an empty list would let the test pass with nothing checked.
  ASSERT_FALSE(headers.empty()) << "no public headers found under src/platform/*/include";
  for (const auto& h : headers) {
    std::ifstream in(h);
    // Reused for each line: the views from Words are used up in the inner loop before getline
    // overwrites the text.
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      for (std::string_view w : Words(line)) {
        auto it = retired.find(Hash(w));
        // EXPECT rather than ASSERT, so that one run lists every offending word with its file and
        // line.
        EXPECT_TRUE(it == retired.end())
            << h.lexically_relative(SNIPER_SOURCE_DIR).string() << ":" << number << " uses \"" << w
            << "\", a name taken from another engine; ours is \"" << (it == retired.end() ? "" : it->second)
            << "\"\n  " << line;
      }
    }
  }
}

}  // namespace
