#pragma once
// The UI engine service: lays out every active canvas, routes pointer input to the controls by hit
// testing, and draws the canvases through a Renderer2D.
//
// Frame: OnFrameBegin lays out the canvases and then dispatches the frame's pointer events (mouse
// button 0 as pointer -1 and each touch by finger id, read from eng::Input), so presses reach the
// controls before the game's OnFrame runs. Add the UISystem after the InputSystem: systems' frame
// begins run in the order they were added. Draw(renderer) is called by the renderer's overlay hook
// after the 3D cameras (or by the program); it lays out again so that everything moved during the
// frame draws where it is.
//
// Hit testing: the top-most raycast target under the point wins. Canvases stack by sort order, and
// inside a canvas later siblings and children are above earlier ones. Inactive objects, disabled
// graphics, graphics with raycastTarget off, subtrees under a canvas group that does not block
// raycasts, and points outside a ClipMask are skipped. A group at alpha 0 still blocks.
//
// Screen coordinates are pixels with the origin at the bottom left and y up (as eng::Input);
// drawing converts to the renderer's top-left origin.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "core/Math.h"
#include "core/Object.h"
#include "render/Renderer2D.h"
#include "ui/PointerEvents.h"

namespace eng::ui {

class Canvas;
class Graphic;
class Texture2D;

struct RayHit {
  Graphic* graphic = nullptr;
  SceneObject* sceneObject = nullptr;
  Canvas* canvas = nullptr;
};

struct DrawStats {
  size_t graphics = 0;     // graphics that produced triangles
  size_t submissions = 0;  // SubmitTriangles calls
  size_t vertices = 0;
  size_t textures = 0;     // textures held by the renderer for the UI
};

class UISystem : public EngineService {
 public:
  UISystem();
  ~UISystem() override;
  // The current engine's UI system, or null.
  static UISystem* Current();

  // The screen the canvases are laid out for, in pixels: eng::Screen's at each frame begin when an
  // InputSystem runs, and the renderer's when drawing (the two should agree).
  Vec2 screenSize() const { return screen_; }
  void SetScreenSize(Vec2 size);
  // Pixels a pointer must move from its press before a drag begins.
  float pixelDragThreshold = 10.f;
  // Whether OnFrameBegin reads eng::Input and eng::Screen (tests that feed pointers directly may
  // turn it off).
  bool readInput = true;

  // Pointer entry points (screen pixels, origin bottom left). Each lays the canvases out and
  // dispatches its events at once.
  void PointerDown(int pointerId, Vec2 screenPos);
  void PointerMove(int pointerId, Vec2 screenPos);
  void PointerUp(int pointerId, Vec2 screenPos);
  // Releases every held pointer where it is.
  void ReleaseAllPointers();
  bool IsPointerDown(int pointerId) const;
  // The object that took a held pointer's press (null when none or not held).
  SceneObject* PressedObject(int pointerId) const;
  // Whether a raycast target of an active canvas lies under the point (game code uses it to leave
  // touches on controls out of the camera look).
  bool IsPointerOverUI(Vec2 screenPos) const;

  // CastRay targets under the point, top-most first, on the current layout.
  std::vector<RayHit> CastRayAll(Vec2 screenPos) const;

  // Lays out every active canvas now.
  void UpdateLayout();
  // Draws every active canvas, in order.
  void Draw(Renderer2D& renderer);
  const DrawStats& lastDrawStats() const { return stats_; }
  // Forgets the renderer's textures (call before the renderer goes away without destroying them).
  void ForgetRendererTextures();

  void OnFrameBegin() override;

 private:
  struct PointerState {
    PointerEventData data;
    Ref<SceneObject> enter, press, rawPress, drag;
    std::vector<Ref<SceneObject>> hovered;
    bool down = false;
  };
  struct TextureEntry {
    std::weak_ptr<Texture2D> texture;
    TextureHandle handle;
    uint64_t version = 0;
  };

  std::vector<Canvas*> RootCanvasesInOrder() const;
  SceneObject* TopHit(Vec2 pos) const;
  void Refresh(PointerState& s) const;
  void Store(PointerState& s);
  void HandleEnterExit(PointerState& s, SceneObject* newEnter);
  void ProcessMove(PointerState& s, Vec2 pos);
  void ReadInput();
  TextureHandle Resolve(Renderer2D& r, const std::shared_ptr<Texture2D>& tex);
  void PurgeTextures(Renderer2D& r);

  Vec2 screen_{1280.f, 720.f};
  std::map<int, PointerState> pointers_;
  std::unordered_map<uint64_t, TextureEntry> textures_;
  Renderer2D* renderer_ = nullptr;
  long drawCount_ = 0;
  bool warnedSize_ = false;
  DrawStats stats_;
};

}  // namespace eng::ui
