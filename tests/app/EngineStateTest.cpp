// What one run sets up belongs to its engine: a second engine made after the first starts from
// the defaults, whatever the first was told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioListener.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"
#include "render/RenderSystem.h"
#include "ui/Canvas.h"

using namespace eng;

namespace {

// One row of the table: a change and the question whether it is gone. The question takes no engine
// because the static accessors answer for the current one.
struct Setting {
  const char* name;
  std::function<void(Engine&)> change;    // on the first engine
  std::function<bool()> atDefault;        // asked of the current engine
};

// A new row needs a change that differs from the default, or the test stops at its second ASSERT.
// Where a row checks several values, atDefault is true only if they all have their defaults.
const Setting kSettings[] = {
    {"graphics memory", [](Engine&) { SystemInfo::SetGraphicsMemorySize(256); },
     [] { return SystemInfo::graphicsMemorySize() == 1024; }},
    {"platform", [](Engine&) { SystemInfo::SetPlatform(RuntimePlatform::Android); },
     [] { return SystemInfo::platform() == RuntimePlatform::LinuxPlayer; }},
    {"graphics device", [](Engine&) { SystemInfo::SetGraphicsDeviceName("GPU of the first run"); },
     [] { return SystemInfo::graphicsDeviceName() == "none"; }},
    {"quality level", [](Engine&) { QualitySettings::SetQualityLevel(0); },
     [] { return QualitySettings::GetQualityLevel() == 3; }},
    {"data path", [](Engine&) { Application::SetDataPath("/tmp/first-data"); },
     [] { return Application::dataPath() == SNIPER_DATA_DIR; }},
    {"persistent data path", [](Engine&) { Application::SetPersistentDataPath("/tmp/first-state"); },
     [] { return Application::persistentDataPath().empty(); }},
    {"cache path", [](Engine&) { Application::SetCachePath("/tmp/first-cache"); },
     [] { return Application::cachePath().empty(); }},
    {"fog and sky",
     [](Engine&) {
       RenderSettings::Current().fog = true;
       RenderSettings::Current().skyColor = Vec4(1.f, 0.f, 0.f, 1.f);
       RenderSettings::Current().sunIntensity = 0.1f;
     },
     [] {
       const RenderSettings& s = RenderSettings::Current();
       // Compared with a freshly made RenderSettings, so the row stays right when its default
       // colours or intensities change. The render quality row below spells its defaults out and
       // has to be edited with them.
       return !s.fog && s.skyColor == RenderSettings{}.skyColor && s.sunIntensity == RenderSettings{}.sunIntensity;
     }},
    {"render quality",
     [](Engine&) {
       RenderQuality::Current().drawDistance = 170.f;
       RenderQuality::Current().detailLevel = RenderQuality::kLowestDetail;
       RenderQuality::Current().particleBudget = 0.5f;
     },
     [] {
       const RenderQuality& q = RenderQuality::Current();
       return q.drawDistance == 0.f && q.detailLevel == RenderQuality::kFullDetail && q.particleBudget == 1.f;
     }},
    {"overlay drawers", [](Engine&) { RenderHooks::AddOverlayDrawer([](Renderer2D&) {}); },
     [] { return RenderHooks::drawerCount() == 0; }},
    {"script commands",
     [](Engine&) { ScriptCommands::Register("first-run", "first-run", [](auto&) { return CommandResult::Ok(); }); },
     [] { return ScriptCommands::Find("first-run") == nullptr && ScriptCommands::All().empty(); }},
    {"dump sections", [](Engine&) { StateDump::Register("first-run", [] { return nlohmann::json(1); }); },
     [] { return StateDump::Build().empty(); }},
    {"listener volume without an audio system",
     [](Engine&) {
       // No audio service is added to this engine, so the values have to be kept, and dropped
       // again, without one.
       AudioListener::SetVolume(0.f);
       AudioListener::SetPause(true);
     },
     [] { return AudioListener::volume() == 1.f && !AudioListener::pause(); }},
    {"enabled cameras and lights",
     [](Engine& e) {
       // The camera and light are never destroyed by hand. They go with the first engine, and the
       // second must not find them through main() or sun().
       SceneObject* go = e.CreateObject("Main Camera");
       go->tag = "MainCamera";
       go->AddComponent<Camera>();
       e.CreateObject("Sun")->AddComponent<Light>();
     },
     [] { return Camera::main() == nullptr && Light::sun() == nullptr; }},
    {"calendar", [](Engine&) { Calendar::Set(Calendar::Join({2001, 2, 3, 4, 5, 6})); },
     [] { return Calendar::followsMachine(); }},
    {"enabled canvases", [](Engine& e) { e.CreateObject("Canvas")->AddComponent<ui::Canvas>(); },
     [] { return ui::Canvas::ActiveCanvases().empty(); }},
};

TEST(EngineState, ASecondEngineDoesNotSeeWhatTheFirstWasTold) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    {
      // The inner scope destroys this engine before the second is made, so the two never exist
      // together.
      Engine first;
      // Also catches a setting that an earlier row left behind.
      ASSERT_TRUE(s.atDefault()) << "a new engine starts from the default";
      s.change(first);
      // Without this, a change that did nothing would let the final check pass for the wrong
      // reason.
      ASSERT_FALSE(s.atDefault()) << "the case does not change what it checks";
    }
    Engine second;
    EXPECT_TRUE(s.atDefault());
  }
}

TEST(EngineState, LoadedClipsAreTheEnginesOwn) {
  // Declared outside the first engine's scope because the clip has to outlive it. While it is
  // held, the second clip can't be given the same address, so comparing the pointers is
  // meaningful.
  AudioClipPtr first;
  {
    Engine engine;
    first = AudioClip::Load("button");
    ASSERT_NE(first, nullptr);
    // Within one engine a second load by the same name returns the same object, not an equal copy.
    EXPECT_EQ(AudioClip::Load("button"), first) << "cached within a run";
  }
  Engine engine;
  AudioClipPtr second = AudioClip::Load("button");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first) << "read again by the next engine";
  // A different object with equal data: the clip was loaded afresh from the same source, and the
  // first one's data is still readable after its engine has gone.
  EXPECT_EQ(second->data(), first->data());
}

}  // namespace
