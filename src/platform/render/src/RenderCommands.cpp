/*
 * Registers the screenshot command and the render section of the state dump. Both look up the
 * current RenderSystem when they run and not when they are registered, so they cope with there
 * being none. Frame figures come from the last frame's statistics, while the main camera and the
 * quality settings are read live.
 */
#include "render/RenderCommands.h"

#include <cmath>

#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "render/GLRenderer.h"
#include "render/RenderQuality.h"
#include "render/RenderSystem.h"

namespace eng {

namespace {
// 0.016667 s becomes 1666.7, is rounded to 1667 and returned as 16.67.
double Ms(double seconds) { return std::round(seconds * 1e5) / 100.0; }  // to a hundredth of a ms
nlohmann::json Figures(const FrameTimes& t) {
  return {{"frames", t.count()}, {"last", Ms(t.last())}, {"mean", Ms(t.mean())}, {"p99", Ms(t.percentile99())}};
}
}  // namespace

void RegisterRenderCommands() {
  ScriptCommands::Register("screenshot", "screenshot FILE", [](const std::vector<std::string>& args) {
    if (args.size() != 1) return CommandResult::Fail("usage: screenshot FILE");
    // dynamic_cast of a null pointer gives null, so a missing renderer and one that is not
    // GLRenderer both end in the same message.
    auto* gl = dynamic_cast<GLRenderer*>(RenderSystem::Current());
    if (!gl) return CommandResult::Fail("screenshot needs a window (not available with --headless)");
    std::string error;
    if (!gl->Screenshot(args[0], &error)) return CommandResult::Fail(error);
    return CommandResult::Ok();
  });
  StateDump::Register("render", [] {
    nlohmann::json j = nlohmann::json::object();
    RenderSystem* r = RenderSystem::Current();
    // Without a renderer the section holds a JSON null and nothing else, so readers must not count
    // on the other keys.
    if (!r) {
      j["renderer"] = nullptr;
      return j;
    }
    // Any renderer other than GLRenderer is reported as the string "null", which is distinct from
    // the JSON null above.
    j["renderer"] = dynamic_cast<GLRenderer*>(r) ? "gl" : "null";
    j["screen"] = {r->screenSize().x, r->screenSize().y};
    nlohmann::json cams = nlohmann::json::array();
    for (const auto& c : r->lastFrame().cameras)
      cams.push_back({{"object", c.objectName}, {"depth", c.depth}, {"renderers", c.renderers},
                      {"triangles", c.triangles}, {"particles", c.particles}});
    j["cameras"] = cams;
    Camera* main = Camera::main();
    // Both branches are wrapped in json because the conditional needs one common type. Without a
    // main camera, fieldOfView is left out altogether.
    j["mainCamera"] = main ? nlohmann::json(main->sceneObject().name) : nlohmann::json(nullptr);
    if (main) j["fieldOfView"] = main->fieldOfView;
    j["drawCalls"] = r->lastFrame().drawCalls;  // 0 headless
    j["triangles"] = r->lastFrame().triangles;
    j["quality"] = {{"level", QualitySettings::GetQualityLevel()},
                    {"drawDistance", RenderQuality::Current().drawDistance},
                    {"detailLevel", RenderQuality::Current().detailLevel},
                    {"particleBudget", RenderQuality::Current().particleBudget},
                    {"renderScale", RenderQuality::Current().renderScale},
                    {"lowestRenderScale", RenderQuality::Current().lowestRenderScale},
                    {"frameRateGoal", RenderQuality::Current().frameRateGoal}};
    // Milliseconds over the last frames kept: between frames, and (in a window) what each cost.
    j["frameMs"] = Figures(r->frameTimes());
    j["workMs"] = Figures(r->workTimes());
    // The scale the renderer reports for itself, listed apart from the renderScale setting under
    // quality.
    j["renderScale"] = r->renderScale();
    j["suspended"] = r->suspended();
    return j;
  });
}

}  // namespace eng
