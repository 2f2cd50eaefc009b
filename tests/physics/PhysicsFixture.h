/*
 * Gives each test its own engine and physics world, so nothing carries over from one test to the
 * next. Objects are made first and then given a collider; without a RigidBody they stay static.
 * Physics steps and delivers its events while Frames advances the engine.
 */
#pragma once
// A fresh engine with the standard services per test, and builders for the usual shapes.
#include <gtest/gtest.h>

#include <string>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Transform.h"
#include "physics/Physics.h"
#include "runtime/StandardServices.h"

namespace physics_test {

using namespace eng;

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
  // Must stay below engine: members are initialised in order of declaration, and this one adds
  // services to it.
  PhysicsWorld* world = AddStandardServices(engine).physics;

  SceneObject* Make(const std::string& name, const Vec3& pos, SceneObject* parent = nullptr,
                   const std::string& tag = "Untagged") {
    SceneObject* go = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    // Set after parenting, as a world position.
    go->transform().SetPosition(pos);
    go->tag = tag;
    return go;
  }
  BoxCollider* Box(SceneObject* go, const Vec3& size, const Vec3& center = Vec3(0.f)) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->center = center;
    return c;
  }
  SphereCollider* Sphere(SceneObject* go, float radius) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    return c;
  }
  // A static floor whose top is at y = 0.
  SceneObject* Floor(float half = 50.f) {
    SceneObject* f = Make("Floor", Vec3(0.f, -0.5f, 0.f));
    Box(f, Vec3(2 * half, 1.f, 2 * half));
    return f;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
};

}  // namespace physics_test
