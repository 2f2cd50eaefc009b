/*
 * Lets tests step an engine by hand with no window and ask what each camera drew. The constructor
 * keeps the null renderer; a test then places cameras and boxes, calls Frames, and reads the
 * result through StatsOf or Drew, which look at the renderer's records.
 */
#pragma once
// A fresh engine with the standard services (the null renderer), and helpers to place cameras and boxes.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "render/Camera.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"
#include "render/RenderSystem.h"
#include "runtime/StandardServices.h"

namespace eng::test {

class RenderFixture : public ::testing::Test {
 protected:
  // The engine's overlay drawers and render settings start empty and at their defaults.
  RenderFixture() { renderer = AddStandardServices(engine).nullRenderer; }

  // Uses a fixed step of 1/60 second, so results do not hang on the real clock.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }

  Camera* MakeCamera(const std::string& name, const Vec3& pos = vec3::zero, const Vec3& euler = vec3::zero,
                     const std::string& tag = "Untagged") {
    SceneObject* go = engine.CreateObject(name);
    go->tag = tag;
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    auto* c = go->AddComponent<Camera>();
    c->farClipPlane = 100.f;
    return c;
  }

  // Boxes of the same size in a row share one mesh, but each gets its own material. Sizes 1, 2, 1
  // build three meshes, as just the last is kept.
  MeshRenderer* MakeBox(const std::string& name, const Vec3& pos, int layer = 0, float size = 1.f) {
    if (!box_ || boxSize_ != size) {
      box_ = MeshFactory::Box(Vec3(size));
      boxSize_ = size;
    }
    SceneObject* go = engine.CreateObject(name);
    go->layer = layer;
    go->transform().SetPosition(pos);
    return go->AddComponent<MeshRenderer>(box_, Material::Create(Vec4(1.f)));
  }

  // A camera without stats fails the test but still yields an empty record, so callers need no
  // null check.
  const CameraFrameStats& StatsOf(const Camera* c) {
    const CameraFrameStats* s = renderer->StatsFor(c);
    EXPECT_NE(s, nullptr);
    static CameraFrameStats none;
    return s ? *s : none;
  }

  bool Drew(const Camera* c, const MeshRenderer* r) {
    for (auto* d : StatsOf(c).drawn)
      if (d == r) return true;
    return false;
  }

  Engine engine;
  NullRenderer* renderer = nullptr;

 private:
  std::shared_ptr<Mesh> box_;
  float boxSize_ = 0.f;
};

}  // namespace eng::test
