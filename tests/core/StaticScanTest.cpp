// The scanner of statics, and the guard of the engine layer: every mutable static in src/platform
// is either moved onto the engine or says why it must be process-wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StaticScan.h"

namespace {

using staticscan::Finding;
using staticscan::Kind;

// Renders one finding as a single line such as "member A::count mutable in-class @4", so a
// mismatch in a test prints as readable text. A kind that is neither member nor file scope reads
// as "local", and an empty scope leaves out the "::" as well.
std::string Describe(const Finding& f) {
  std::string k = f.kind == Kind::Member ? "member" : f.kind == Kind::FileScope ? "file" : "local";
  std::string s = k + " " + (f.scope.empty() ? "" : f.scope + "::") + f.name + " " + (f.constant ? "const" : "mutable");
  if (f.inClassInit) s += " in-class";
  return s + " @" + std::to_string(f.line);
}

// Keeps the order in which the scan reports its findings, so comparing the result with an expected
// list checks the order and also fails on anything extra.
std::vector<std::string> ScanText(const std::string& text) {
  std::vector<std::string> out;
  for (const Finding& f : staticscan::Scan(text)) out.push_back(Describe(f));
  return out;
}

// Compares each source with the complete list of findings. What must not be reported is tested by
// its absence: Get() and operator< in the first case, the extern declaration, the alias and the
// function in the second.
TEST(StaticScan, FindsEveryKindOfStaticAndTellsConstantsApart) {
  struct Case {
    const char* what;
    const char* source;
    // Lines count from 1 at the opening of the raw string, so in the first case Instance, on the
    // third line of the text, is expected as "@3".
    std::vector<std::string> found;
  };
  // Each source ends at the first closing parenthesis directly followed by a double quote, so a
  // new one must not contain that pair. The nested shader string gets round this with its own glsl
  // delimiter. Constness is that of the variable itself: kName is a pointer that can be reseated
  // and counts as mutable although its characters are const, while kFixed has a const pointer and
  // counts as constant.
  const Case cases[] = {
      {"class members", R"(class A : public B {
 public:
  static A* Instance;
  static inline int count = 0;
  static constexpr int kMax = 3;
  static const std::vector<int> kList;
  static inline std::function<std::string()> hook;
  static A* Get();
  static bool operator<(const A&, const A&);
  int notStatic = 1;
  struct Inner { static int deep; };
};)",
       {"member A::Instance mutable @3", "member A::count mutable in-class @4", "member A::kMax const in-class @5",
        "member A::kList const @6", "member A::hook mutable @7", "member A::Inner::deep mutable @11"}},
      {"namespace scope", R"(namespace {
int g_count = 0;
const char* kName = "a;b";
const char* const kFixed = "x";
constexpr int kN = 2;
std::atomic<uint64_t> g_next{1};
const std::vector<int> kNone;
void Helper(int a);
namespace fs = std::filesystem;
using Foo = int;
}
SoundsHandler* SoundsHandler::Instance = GameStatic(&Instance, "SoundsHandler::Instance", nullptr);
extern int g_elsewhere;)",
       {"file g_count mutable @2", "file kName mutable @3", "file kFixed const @4", "file kN const @5",
        "file g_next mutable @6", "file kNone const @7", "file SoundsHandler::Instance mutable @12"}},
      {"function-local statics, also in lambdas and after control flow", R"(int F(int x) {
  if (x > 0) {
    x = 1;
  }
  static int calls = 0;
  static const std::string kWord = "w";
  auto f = [] { static bool once = false; return once; };
  for (int i = 0; i < 3; ++i) { static_cast<void>(i); }
  static std::shared_ptr<Mesh> mesh = [] {
    MeshBuilder b;
    return b.Build();
  }();
  return calls;
})",
       {"local calls mutable @5", "local kWord const @6", "local once mutable @7", "local mesh mutable @9"}},
      {"default arguments and operators are no initialisers", R"(Obj* Child(Transform& p, const Vec3& at = Vec3(0.f)) {
  return Make(p, at);
}
Foo& Foo::operator=(const Foo& o) {
  return *this;
}
void Build(Obj& root, const Style& style = {}, bool meshes = true);
auto g_lambda = [=](int x) { return x; };
std::map<int, Mesh> g_cache = GameStatic(&g_cache, "g_cache", {});)",
       {"file g_lambda mutable @8", "file g_cache mutable @9"}},
      {"constructors, initialisers and strings that look like code", R"(Engine::Engine(Options o) : a_{o.a}, b_(o.b) {
  Run("static int fake;");
}
const char* kShader = R"glsl(
  static float notAStatic;
)glsl";
int g_after = 1'000;
enum class Mode : int { A, B };
struct Plain { int x; } ;
Mode g_mode = Mode::A;)",
       {"file kShader mutable @4", "file g_after mutable @7", "file g_mode mutable @10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScanText(c.source), c.found);
  }
}

// The reasons are expected with a trailing space, which is part of the compared text. g_bare also
// shows that the comment beside g_other, on the line just above, is not taken over by the next
// static.
TEST(StaticScan, ReadsTheProcessWideReasonAboveOrBesideTheStatic) {
  auto f = staticscan::Scan(R"(namespace {
// process-wide: SDL_mixer has one device per process.
bool g_open = false;
int g_other = 0;  // process-wide: the signal handler sets it
int g_bare = 0;  // process-wide:
// an unrelated comment

long g_far = 0;
})");
  // Fatal on purpose: the checks below index f[0] to f[3], which would read past the end of a
  // shorter result.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(staticscan::ProcessWideReason(f[0]), "SDL_mixer has one device per process. ");
  EXPECT_EQ(staticscan::ProcessWideReason(f[1]), "the signal handler sets it ");
  EXPECT_EQ(staticscan::ProcessWideReason(f[2]), "") << "a marker needs a reason";
  EXPECT_EQ(staticscan::ProcessWideReason(f[3]), "") << "only the comment block right above counts";
}

// Each run's state belongs to its engine (Engine::ModuleState, a service, or Engine's own
// fields); what stays process-wide says why.
TEST(EngineStatics, EveryMutableStaticOfTheEngineLayerIsProcessWideForAReason) {
  const std::filesystem::path root = SNIPER_SOURCE_DIR;
  std::vector<std::string> files = staticscan::SourcesUnder(root, "src/platform");
  // With a wrong root the list could be empty, and the loop below would then pass without having
  // checked a single static.
  ASSERT_GT(files.size(), 50u) << "the engine's sources are not where the test looks: " << root;
  int processWide = 0;
  for (const std::string& file : files) {
    for (const Finding& f : staticscan::Scan(staticscan::ReadFile(root / file))) {
      // Constants need no reason, since they carry no state from one run to the next.
      if (f.constant) continue;
      if (!staticscan::ProcessWideReason(f).empty()) {
        ++processWide;
        continue;
      }
      // A non-fatal failure, so one run of the test lists every offending static instead of
      // stopping at the first.
      ADD_FAILURE() << file << ":" << f.line << ": mutable static `" << f.name
                    << "` is per-run state in a static: keep it on the engine (Engine::ModuleState<T>(), a "
                       "service, or the engine's own fields), or make it a constant, or say why it must be "
                       "process-wide with a `// process-wide: why` comment.\n  " << f.text;
    }
  }
  // Guards against a scan that silently finds nothing: no failure would be raised in the loop
  // then, and only this count would show it.
  EXPECT_GT(processWide, 0) << "the log and the current engine are process-wide; the scan found neither";
}

}  // namespace
