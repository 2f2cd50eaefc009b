/*
 * Gives the UI tests a common scene and a way to act on it without a window or real time.
 * UiTest::SetUp has to run first, since root() and the objects built under it need the canvas it
 * makes; a fixture that overrides it calls it before anything else. Pointer events go straight to
 * the UISystem, and time moves only when Frames steps the engine.
 */
#pragma once
// A fresh engine with the standard services and one 1280x720 canvas (the UI not reading input), helpers to build controls, and a
// renderer that records what it is given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "runtime/StandardServices.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/UISystem.h"

namespace uitest {

using namespace eng;
using namespace eng::ui;

// What one SubmitTriangles call received.
struct Submission {
  std::vector<Vertex2D> vertices;
  TextureHandle texture;
  ScissorRect clip;
};

class RecordingRenderer : public Renderer2D {
 public:
  Vec2 size{1280.f, 720.f};
  std::vector<Submission> submissions;
  int created = 0, updated = 0, destroyed = 0;

  TextureHandle CreateTexture(const uint8_t*, int w, int h) override {
    ++created;
    // Ids count up from 1, so 0 is never handed out; the pixels are ignored.
    return {static_cast<uint32_t>(++next_), w, h};
  }
  void UpdateTexture(TextureHandle, const uint8_t*) override { ++updated; }
  void DestroyTexture(TextureHandle) override { ++destroyed; }
  void SubmitTriangles(const Vertex2D* v, size_t n, TextureHandle tex, ScissorRect clip) override {
    // Copies the vertices, so they can be examined after the caller's buffer has changed.
    submissions.push_back({std::vector<Vertex2D>(v, v + n), tex, clip});
  }
  Vec2 screenSize() const override { return size; }

  // Joins the vertices in the order they were submitted, without their textures and clips.
  std::vector<Vertex2D> AllVertices() const {
    std::vector<Vertex2D> out;
    for (auto& s : submissions) out.insert(out.end(), s.vertices.begin(), s.vertices.end());
    return out;
  }

 private:
  int next_ = 0;
};

class UiTest : public ::testing::Test {
 protected:
  Engine engine;
  UISystem* ui = nullptr;
  Canvas* canvas = nullptr;

  void SetUp() override {
    ui = AddStandardServices(engine).ui;
    // Leaves the pointer calls of the test as the source of input.
    ui->readInput = false;
    canvas = MakeCanvas("Canvas");
  }

  Canvas* MakeCanvas(const std::string& name, int sortOrder = 0) {
    SceneObject* go = CreateUIObject(name);
    auto* c = go->AddComponent<Canvas>();
    c->sortOrder = sortOrder;
    return c;
  }

  // A rectangle of `size` centred at `pos` (from the parent's centre) by default.
  LayoutRect* Box(const std::string& name, SceneObject* parent, Vec2 pos = {0.f, 0.f}, Vec2 size = {100.f, 100.f},
                      Vec2 anchor = {0.5f, 0.5f}) {
    SceneObject* go = CreateUIObject(name, &parent->transform());
    auto& rt = RectOf(*go);
    // Both anchors on one point, so sizeDelta is the full size and the position is an offset from
    // that point.
    rt.SetAnchors(anchor, anchor);
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(pos);
    return &rt;
  }
  SceneObject* root() { return &canvas->sceneObject(); }

  Image* ImageAt(const std::string& name, SceneObject* parent, Vec2 pos = {0.f, 0.f}, Vec2 size = {100.f, 100.f}) {
    return Box(name, parent, pos, size)->sceneObject().AddComponent<Image>();
  }

  Button* ButtonAt(const std::string& name, SceneObject* parent, Vec2 pos = {0.f, 0.f}, Vec2 size = {100.f, 100.f},
                   int* clicks = nullptr) {
    Image* img = ImageAt(name, parent, pos, size);
    auto* b = img->sceneObject().AddComponent<Button>();
    // Keeps the pointer, so the counter must live as long as the button can be clicked.
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // Screen point of a canvas position (canvas centre is the screen centre at 1280x720).
  static Vec2 At(Vec2 canvasPos) { return canvasPos + Vec2(640.f, 360.f); }

  // Press and release at the same point with no frame in between, so it cannot turn into a drag.
  void Tap(Vec2 screen, int pointer = 0) {
    ui->PointerDown(pointer, screen);
    ui->PointerUp(pointer, screen);
  }
  // Fixed steps make results repeatable: Frames(60) is one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
};

}  // namespace uitest
