#pragma once
// The renderer as an engine service. Each frame (OnRender) it draws every enabled camera in order
// of depth, each with the renderers that pass its culling, then the 2D layer: the overlay drawers
// in order, whose triangles go through Renderer2D. GLRenderer draws with OpenGL; NullRenderer
// keeps the same cameras, culling and 2D submissions without GL, for headless runs and tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "render/Camera.h"
#include "render/FrameFigures.h"
#include "render/MeshRenderer.h"
#include "render/Renderer2D.h"

namespace eng {

class ParticleSystem;

// The 2D layers drawn each frame after the 3D cameras, lowest order first (equal orders in the
// order they were added). Drawers added or removed while drawing take effect the next frame.
// The list belongs to the current engine.
class RenderHooks {
 public:
  using OverlayDrawer = std::function<void(Renderer2D&)>;
  static constexpr int kScreenEffectsOrder = -100;  // full-screen pictures under the UI
  static constexpr int kUIOrder = 0;                // the canvas
  static constexpr int kTopOrder = 100;             // toasts, test pages
  static constexpr int kMovieOrder = 1000;          // a full-screen movie covers everything

  static int AddOverlayDrawer(OverlayDrawer drawer, int order = kUIOrder);
  static void RemoveOverlayDrawer(int id);
  static size_t drawerCount();
  // Removes every drawer; for test fixtures.
  static void Clear();
  // Calls the drawers in order (used by the renderers).
  static void DrawOverlays(Renderer2D& r);
  // Where the 3D view can be seen, for a screen effect that covers the rest with something opaque
  // (a mask with an opening): screen pixels from the top left; w or h 0 = everywhere (the start). The
  // cameras then draw within it only, the rest of their view stays cleared. From the next camera drawn.
  static void SetSceneClip(ScissorRect visible);
  static ScissorRect sceneClip();
};

struct Submission2D {
  std::vector<Vertex2D> vertices;
  TextureHandle texture;
  ScissorRect clip;
};

struct CameraFrameStats {
  const Camera* camera = nullptr;  // valid during the frame it was recorded in
  std::string objectName;
  float depth = 0.f;
  int renderers = 0;  // mesh renderers drawn after culling
  long triangles = 0;  // of those renderers' meshes
  int particles = 0;  // live particles drawn
  std::vector<const MeshRenderer*> drawn;
};

struct RenderFrameStats {
  long frame = 0;
  std::vector<CameraFrameStats> cameras;  // in drawing order
  size_t submissions2D = 0;
  size_t vertices2D = 0;
  int drawCalls = 0;  // GL only
  int triangles = 0;  // GL only
};

class RenderSystem : public EngineService, public Renderer2D {
 public:
  RenderSystem();
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The current engine's renderer, or null.
  static RenderSystem* Current();

  void OnRender() override;

  // Renderer2D: submissions are kept until the frame's 2D layer is drawn.
  void SubmitTriangles(const Vertex2D* vertices, size_t count, TextureHandle tex, ScissorRect clip = {}) override;
  Vec2 screenSize() const override { return screen_; }

  // While suspended (a minimised window) frames are not drawn; lastFrame() keeps the last one drawn.
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  bool suspended() const { return suspended_; }

  const RenderFrameStats& lastFrame() const { return stats_; }
  // The time between the last frames drawn, on the engine's real clock (headless: the fixed step).
  const FrameTimes& frameTimes() const { return frameTimes_; }
  // What the last frames cost to make, from the start of the renderer's frame to the picture
  // shown; measured by the window's renderer only (empty headless).
  const FrameTimes& workTimes() const { return workTimes_; }
  // The share of the screen's size the 3D view was last drawn at.
  virtual float renderScale() const { return 1.f; }
  const CameraFrameStats* StatsFor(const Camera* c) const;

  // What one camera sees this frame (used by the renderers).
  struct View {
    Camera* camera;
    Mat4 view;      // world to camera (engine convention)
    Mat4 viewProj;  // to GL clip space
    Vec3 position;
    Vec3 forward;
    PixelRect pixels;
  };
  struct Item {
    MeshRenderer* renderer;
    Mat4 matrix;
    Aabb bounds;
    int layer;
    int detail;     // the renderer's, read once a frame
    int triangles;  // of its mesh
  };

 protected:
  // Called by OnRender in this order: BeginFrame, PrepareItems, DrawCamera for each camera, Draw2D,
  // EndFrame.
  virtual void BeginFrame() {}
  // The frame's renderers with their world matrices and bounds, before any camera draws.
  virtual void PrepareItems(const std::vector<Item>& items) {}
  virtual void DrawCamera(const View& view, const std::vector<const Item*>& visible,
                          const std::vector<ParticleSystem*>& particles) {}
  virtual void Draw2D(const std::vector<Submission2D>& submissions) {}
  virtual void EndFrame() {}
  // Draws a frame without advancing anything (OnRender and screenshots use it).
  void RenderFrame();
  virtual bool HasTexture(TextureHandle t) const = 0;

  Vec2 screen_{1280.f, 720.f};
  RenderFrameStats stats_;
  std::vector<Submission2D> submissions_;
  FrameTimes workTimes_;

 private:
  FrameTimes frameTimes_;
  double lastRealTime_ = -1.0;
  void Cull(const View& v, std::vector<const Item*>& out) const;
  std::vector<Item> items_;
  bool suspended_ = false;
};


}  // namespace eng
