/*
 * Checks the render console commands, the "render" section of the state dump, and Window's failure
 * path and key names. The command tests register the commands first, then call a handler or build
 * the dump directly; the window tests need no engine fixture.
 */
#include <cstdlib>

#include "RenderFixture.h"
#include "core/ScriptCommands.h"
#include "render/RenderCommands.h"
#include "render/Window.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

class CommandsTest : public RenderFixture {};

TEST_F(CommandsTest, ScreenshotNeedsAWindow) {
  RegisterRenderCommands();
  const ScriptCommands::Entry* e = ScriptCommands::Find("screenshot");
  // Stops the test here, as the handler is reached through this pointer below.
  ASSERT_NE(e, nullptr);
  CommandResult r = e->handler({"out.png"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "screenshot needs a window (not available with --headless)");
  EXPECT_FALSE(e->handler({}).ok);
}

TEST_F(CommandsTest, DumpShowsTheCamerasDrawn) {
  RegisterRenderCommands();
  Camera* c = MakeCamera("Main Camera", {}, {}, "MainCamera");
  c->fieldOfView = 45.f;
  MakeBox("box", {0, 0, 5});
  Frames();
  nlohmann::json j = StateDump::Build()["render"];
  EXPECT_EQ(j["renderer"], "null");
  EXPECT_EQ(j["mainCamera"], "Main Camera");
  EXPECT_EQ(j["fieldOfView"], 45.f);
  ASSERT_EQ(j["cameras"].size(), 1u);
  EXPECT_EQ(j["cameras"][0]["renderers"], 1);
  // Takes the section out again so that it does not carry over from this test.
  StateDump::Unregister("render");
}

// Restores an environment variable when it goes.
struct EnvGuard {
  std::string name;
  bool had;
  std::string value;
  explicit EnvGuard(const char* n) : name(n) {
    const char* v = std::getenv(n);
    // Tells an unset variable from one set to an empty string, which must be written back.
    had = v != nullptr;
    if (v) value = v;
    unsetenv(n);
  }
  ~EnvGuard() {
    if (had) setenv(name.c_str(), value.c_str(), 1);
  }
};

TEST(WindowTest, WithoutADisplayOpenFailsWithAClearMessage) {
  // Either variable could lead to a display, so both are cleared. The guards are declared before
  // the window and so outlive it.
  EnvGuard d("DISPLAY"), w("WAYLAND_DISPLAY");
  Window win;
  std::string error;
  EXPECT_FALSE(win.Open({}, &error));
  EXPECT_FALSE(win.isOpen());
  EXPECT_EQ(error, "no display available: run with --headless, or under a virtual display (xvfb-run ./play.sh)");
}

TEST(WindowTest, KeyNamesAreTheEngines) {
  const std::pair<const char*, const char*> cases[] = {
      {"F", "F"}, {"Z", "Z"}, {"Escape", "Escape"}, {"F11", "F11"}, {"Left Ctrl", "LeftControl"},
      {"AC Back", "back"}, {"Return", "Return"}, {"Space", "Space"}};
  for (auto [sdl, ours] : cases) EXPECT_EQ(Window::NeutralKeyName(sdl), ours);
}

}  // namespace
