// Runs under a virtual display (see CMakeLists.txt): opens real windows and reads back pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <set>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "render/Camera.h"
#include "render/GLRenderer.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderCommands.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"
#include "render/Window.h"
#include "runtime/StandardServices.h"

using namespace eng;

namespace {

// Gives each test a real window and an engine drawing into it through GL. A test fills the scene
// with MakeCamera and Add, steps it with Frames, and judges the picture by reading pixels back.
// Where no window can be opened the tests are skipped, not failed.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    WindowOptions o;
    o.title = "render window test";
    // The skip returns from SetUp at once, so engine and gl stay null and the test body does not
    // run.
    if (!window.Open(o, &error)) GTEST_SKIP() << error;
    engine = std::make_unique<Engine>();
    StandardServiceOptions so;
    so.window = &window;
    gl = AddStandardServices(*engine, std::move(so)).gl;
    // A fatal failure here also keeps the test body from running with a renderer that cannot draw.
    ASSERT_TRUE(gl->ok());
  }
  // Runs after a skipped SetUp too, when engine is still null and the reset does nothing.
  void TearDown() override { engine.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }
  Camera* MakeCamera(const Vec3& pos, const Vec3& lookAt) {
    SceneObject* go = engine->CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().SetPosition(pos);
    go->transform().LookAt(lookAt);
    return go->AddComponent<Camera>();
  }
  MeshRenderer* Add(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                    const Vec3& pos, bool isStatic = false, int layer = 0) {
    SceneObject* go = engine->CreateObject(name);
    go->layer = layer;
    go->transform().SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    r->isStatic = isStatic;
    return r;
  }
  // Pixel at x, y from the top left.
  std::array<uint8_t, 3> Pixel(int x, int y) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(gl->ReadPixels(px, w, h));
    // Rows run from the top with four bytes a pixel: in a picture 100 wide, pixel (3, 2) starts at
    // byte (2 * 100 + 3) * 4 = 812. Each call reads back the whole frame.
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }

  Window window;  // outlives the engine: the renderer frees GL objects in its context
  std::unique_ptr<Engine> engine;
  GLRenderer* gl = nullptr;
};

TEST_F(WindowFixture, DrawsASmallSceneAndWritesAScreenshotOfIt) {
  EXPECT_FALSE(window.rendererName().empty());
  EXPECT_GT(window.graphicsMemoryMb(), 0);
  EXPECT_EQ(gl->screenSize(), Vec2(float(window.drawableWidth()), float(window.drawableHeight())));

  // This is a reference to the settings in force, so the changes below need no call to apply them.
  RenderSettings& look = RenderSettings::Current();
  look.fog = true;
  look.fogMode = FogMode::Linear;
  // Linear fog is absent up to 30 units, half strength at 115 and full at 200. The crate, about 10
  // units from the camera, keeps its colour while the far ground fades.
  look.fogStartDistance = 30.f;
  look.fogEndDistance = 200.f;
  Camera* cam = MakeCamera({2, 1.7f, -9}, {0, 4, 8});
  cam->farClipPlane = 300.f;
  // A tiled, mottled texture for the plane, so the frame has many colours.
  std::vector<uint8_t> px(64 * 64 * 4);
  for (int i = 0; i < 64 * 64; ++i) {
    int x = i % 64, y = i / 64;
    // Squares of 8 pixels add 0 or 40 and the speckle adds 0 to 22, so v runs from 120 to 182, and
    // neither the + 10 nor the - 20 below can wrap a byte. At x = 9, y = 0 it is 120 + 40 + 17 =
    // 177.
    uint8_t v = uint8_t(120 + ((x / 8 + y / 8) % 2) * 40 + (x * 7 + y * 13) % 23);
    px[size_t(i) * 4 + 0] = v;
    px[size_t(i) * 4 + 1] = uint8_t(v + 10);
    px[size_t(i) * 4 + 2] = uint8_t(v - 20);
    px[size_t(i) * 4 + 3] = 255;
  }
  auto tiles = Texture::Create(64, 64, std::move(px), "tiles");
  Add("plane", MeshFactory::Plane(200, 200, 4), Material::Create(Vec4(1), tiles), {0, 0, 0}, true);
  Add("wall", MeshFactory::Box({12, 24, 10}), Material::Create(Rgb255(200, 170, 140), tiles), {2, 12, 12}, true);
  Add("slab", MeshFactory::Box({8, 0.1f, 80}), Material::Create(Rgb255(60, 60, 64)), {-8, 0.05f, 20}, true);
  // The crate's colour sits in its vertices and its material is white, the other way round from
  // the wall and slab.
  Add("crate", MeshFactory::Box({1, 1, 1}, Rgb255(170, 130, 80)), Material::Create(Vec4(1)), {3, 0.5f, 1}, true);
  // Not static, unlike the objects around it, so the frame also holds a mesh drawn outside the
  // static batches.
  Add("block", MeshFactory::Box({2, 1.4f, 4}), Material::Create(Rgb255(170, 30, 30)), {-8, 0.7f, 2});
  MeshBuilder b;
  b.color = Rgb255(55, 58, 62);
  b.AddFrustum({0, 0, 0}, {0, 0.5f, 0}, 0.16f, 0.09f, 10);
  b.AddCylinder({0, 0.5f, 0}, {0, 5, 0}, 0.07f, 10);
  Add("post", b.Build("post"), Material::Create(Vec4(1)), {4, 0, 2}, true);
  b.color = Rgb255(60, 120, 50);
  b.AddSphere({0, 3, 0}, Vec3(1.2f, 1.f, 1.2f), 10, 6);
  Add("ball", b.Build("ball"), Material::Create(Vec4(1)), {-3, 0, 6}, true);
  // A figure of separate parts.
  b.color = Vec4(1.f);
  b.AddSphere({0, 0, 0}, 0.12f, 9, 6);
  auto head = b.Build("head");
  b.AddBox({0, 0.3f, 0}, {0.42f, 0.56f, 0.24f});
  auto body = b.Build("body");
  // Centred 0.41 below the origin and 0.82 tall, the leg hangs from its top, so its origin is the
  // hip. Attached at 0.86, it reaches down to 0.04 above the ground. Both legs use this one mesh.
  b.AddBox({0, -0.41f, 0}, {0.16f, 0.82f, 0.18f});
  auto leg = b.Build("leg");
  SceneObject* figure = engine->CreateObject("figure");
  figure->transform().SetPosition({0, 0, 0});
  MeshFactory::AttachParts(figure->transform(), {{"head", head, {0, 1.68f, 0}, Rgb255(224, 182, 150)},
                                                 {"body", body, {0, 0.86f, 0}, Rgb255(60, 90, 150)},
                                                 {"leftLeg", leg, {-0.1f, 0.86f, 0}, Rgb255(45, 45, 55)},
                                                 {"rightLeg", leg, {0.1f, 0.86f, 0}, Rgb255(45, 45, 55)}});
  SceneObject* fx = engine->CreateObject("puff");
  fx->transform().SetPosition({1, 1, 3});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ParticleSettings puff;
  puff.loop = true;
  puff.burstCount = 14;
  puff.emissionRate = 20.f;
  puff.birthColor = {0.55f, 0.5f, 0.44f, 0.85f};
  puff.coneAngle = 35.f;
  ps->ApplySettings(puff);
  ps->Play();
  // Five steps move the scene on by 5/60 of a second, so the particles have run a little before
  // the picture is taken.
  Frames(5);

  const auto* stats = gl->StatsFor(cam);
  ASSERT_NE(stats, nullptr);
  // Seven objects from Add and four figure parts make eleven meshes, which leaves room for one to
  // be out of view.
  EXPECT_GE(stats->renderers, 10);
  // The static objects come in two kinds: plane and wall carry the tiles texture, while slab,
  // crate, post and ball have none.
  EXPECT_GE(gl->staticBatchCount(), 2u);
  EXPECT_GT(gl->lastFrame().drawCalls, 0);

  std::filesystem::path out = std::filesystem::path(SNIPER_BINARY_DIR) / "render_smoke.png";
  // Removes the picture of an earlier run, which would otherwise let a screenshot that wrote
  // nothing pass.
  std::filesystem::remove(out);
  std::string error;
  ASSERT_TRUE(gl->Screenshot(out.string(), &error)) << error;
  int w = 0, h = 0, n = 0;
  // The last argument asks for three channels whatever the file holds, which the steps of 3 below
  // depend on; n receives the file's own count.
  unsigned char* img = stbi_load(out.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(img, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, window.drawableWidth());
  EXPECT_EQ(h, window.drawableHeight());
  std::set<uint32_t> colours;
  // Packs red, green and blue into one number so the set counts distinct colours: (1, 2, 3)
  // becomes 0x010203.
  for (int i = 0; i < w * h; ++i) colours.insert(uint32_t(img[i * 3]) << 16 | uint32_t(img[i * 3 + 1]) << 8 | img[i * 3 + 2]);
  // Sky at the top, ground at the bottom: they differ.
  const unsigned char* top = &img[(size_t(2) * w + 2) * 3];
  const unsigned char* bottom = &img[(size_t(h - 3) * w + w / 2) * 3];
  // Adds up the differences of the three channels: (100, 150, 200) against (90, 140, 185) gives
  // 35, which is enough.
  bool differ = std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]) + std::abs(top[2] - bottom[2]) > 30;
  // Must come after the comparison above, because top and bottom point into this memory.
  stbi_image_free(img);
  EXPECT_GT(colours.size(), 200u) << "the frame is blank or nearly uniform";
  EXPECT_TRUE(differ);
}

TEST_F(WindowFixture, FrontFacesAreDrawnAndBackFacesCulled) {
  // A slab whose near face is red and far face green: only red may show.
  MeshBuilder b;
  b.color = Vec4(1, 0, 0, 1);
  // The order of the corners decides the facing: the first two edges from the first corner, (0, 2,
  // 0) and (2, 2, 0), have the cross product (0, 0, -4).
  b.AddQuad({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0});  // faces -Z, toward the camera
  b.color = Vec4(0, 1, 0, 1);
  b.AddQuad({1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}, {-1, -1, 0.5f});  // faces +Z, away
  // The last argument makes the material unlit, so the pixel values below do not depend on lights.
  auto mat = Material::Create(Vec4(1), nullptr, true);
  Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  // Against black, a slab that is not drawn at all shows as missing red, and a wrongly drawn far
  // face shows as green.
  cam->backgroundColor = Vec4(0, 0, 0, 1);
  MeshRenderer* dyn = Add("slab", b.Build("slab"), mat, {0, 0, 0});
  Frames(1);
  auto c = Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[1], 50);
  // The same through the merged static path.
  dyn->isStatic = true;
  Frames(1);
  c = Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[1], 50);
  EXPECT_EQ(gl->staticBatchCount(), 1u);
  // A static renderer that moves after all leaves the batch and is still drawn where it is.
  dyn->transform().SetPosition({0, 10, 0});
  Frames(1);
  c = Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2);
  // Ten units up, the slab is out of the middle of the view. Red here would mean the batch still
  // drew it at its old place.
  EXPECT_LT(c[0], 50);
  dyn->transform().SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_GT(Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2)[0], 200);
  // Merged colours are baked: a material change takes the renderer out of its batch, so it shows.
  dyn->SetEnabled(false);
  // A material of its own, so the colour change below touches nothing but the second slab,
  // although it shares the first one's mesh.
  auto mat2 = Material::Create(Vec4(1), nullptr, true);
  Add("slab 2", dyn->mesh, mat2, {0, 0, 0}, true);
  Frames(1);
  EXPECT_GT(Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2)[0], 200);
  mat2->color = Vec4(0.5f, 0.5f, 0.5f, 1.f);
  Frames(1);
  // The vertex red of 1 times the material's 0.5 gives about 127. A colour still baked at full
  // strength would read about 255, and a slab that was lost would read 0.
  int red = Pixel(window.drawableWidth() / 2, window.drawableHeight() / 2)[0];
  EXPECT_GT(red, 100);
  EXPECT_LT(red, 160);
}

TEST_F(WindowFixture, AWeaponCameraWithDepthOnlyClearDrawsOverTheWorld) {
  const int kWeaponLayer = 8;
  Camera* main = MakeCamera({0, 0, 0}, {0, 0, 1});
  // The two masks split the layers: the main camera sees all but layer 8, and the weapon camera
  // sees that layer alone.
  main->cullingMask = ~(1u << kWeaponLayer);
  SceneObject* wgo = engine->CreateObject("Weapon Camera");
  auto* weapon = wgo->AddComponent<Camera>();
  // The higher depth makes this camera draw second, on top of the main camera's picture.
  weapon->depth = 1;
  weapon->clearFlags = CameraClearFlags::Depth;
  weapon->cullingMask = 1u << kWeaponLayer;
  weapon->fieldOfView = 32.f;
  auto unlit = [](Vec4 c) { return Material::Create(c, nullptr, true); };
  Add("wall", MeshFactory::Box({20, 20, 1}), unlit(Vec4(0, 0, 1, 1)), {0, 0, 5});
  // Behind the wall in the world, but drawn by the weapon camera after a depth clear.
  Add("rifle", MeshFactory::Box({1, 1, 1}), unlit(Vec4(1, 0, 0, 1)), {0, 0, 10}, false, kWeaponLayer);
  Frames(1);
  int cx = window.drawableWidth() / 2, cy = window.drawableHeight() / 2;
  auto c = Pixel(cx, cy);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[2], 50);
  // From 9.5 units away a 32 degree view reaches about 2.7 units from its centre, so the half-unit
  // reach of the rifle ends well short of this point, halfway to the window's edge.
  auto edge = Pixel(cx + window.drawableWidth() / 4, cy);
  EXPECT_GT(edge[2], 200);  // the wall elsewhere
  ASSERT_EQ(gl->lastFrame().cameras.size(), 2u);
  EXPECT_EQ(gl->lastFrame().cameras[1].objectName, "Weapon Camera");
}

// At half size the cameras draw into a smaller picture that fills the window, their depth-only
// clears included; the 2D layer stays sharp at full size, and frames are timed.
TEST_F(WindowFixture, AScaledThreeDViewFillsTheWindowUnderAFullSizeTwoDLayer) {
  RenderQuality::Current().renderScale = 0.5f;
  const int kWeaponLayer = 8;
  Camera* main = MakeCamera({0, 0, 0}, {0, 0, 1});
  main->cullingMask = ~(1u << kWeaponLayer);
  auto* weapon = engine->CreateObject("Weapon Camera")->AddComponent<Camera>();
  weapon->depth = 1;
  weapon->clearFlags = CameraClearFlags::Depth;
  weapon->cullingMask = 1u << kWeaponLayer;
  auto unlit = [](Vec4 c) { return Material::Create(c, nullptr, true); };
  // The near face is 4.5 units away and reaches 20 units to each side, wide enough to cover the
  // corners tested below.
  Add("wall", MeshFactory::Box({40, 40, 1}), unlit(Vec4(0, 0, 1, 1)), {0, 0, 5});
  Add("rifle", MeshFactory::Box({1, 1, 1}), unlit(Vec4(1, 0, 0, 1)), {0, 0, 10}, false, kWeaponLayer);
  RenderHooks::AddOverlayDrawer([](Renderer2D& r) {
    const Vec4 c(0, 1, 0, 1);  // one pixel wide: a stretched picture would blur it
    Vertex2D v[6] = {{{10, 10}, {0, 0}, c}, {{11, 10}, {1, 0}, c}, {{11, 40}, {1, 1}, c},
                     {{10, 10}, {0, 0}, c}, {{11, 40}, {1, 1}, c}, {{10, 40}, {0, 1}, c}};
    r.SubmitTriangles(v, 6, {});
  });
  Frames(3);
  EXPECT_EQ(gl->renderScale(), 0.5f);
  const int w = window.drawableWidth(), h = window.drawableHeight();
  auto centre = Pixel(w / 2, h / 2);
  EXPECT_GT(centre[0], 200);  // the weapon camera's box
  EXPECT_LT(centre[2], 50);
  // The first pair is spelt out so that the bare braces after it take its type.
  for (auto [x, y] : {std::pair{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_GT(Pixel(x, y)[2], 200);  // the wall to every corner
  }
  // The line covers x from 10 to 11, which is pixel column 10 alone. Green in column 11 would mean
  // the 2D layer had been drawn small and stretched.
  auto line = Pixel(10, 20), beside = Pixel(11, 20);
  EXPECT_GT(line[1], 250);
  EXPECT_LT(line[2], 5);
  EXPECT_LT(beside[1], 5);
  // Three frames have three work times but just two intervals between them.
  EXPECT_EQ(gl->workTimes().count(), 3u);
  EXPECT_EQ(gl->frameTimes().count(), 2u);
  // Back to full size: straight into the window again.
  RenderQuality::Current().renderScale = 1.f;
  Frames(1);
  EXPECT_EQ(gl->renderScale(), 1.f);
  EXPECT_GT(Pixel(w / 2, h / 2)[0], 200);
  // A scene clip on the left half, at both sizes: the right half of the window stays black, even
  // when the camera clears to a colour (a screen effect covers only what lies within the clip).
  RenderHooks::SetSceneClip({0, 0, w / 2, h});
  // Each clear mode runs at both scales, four passes in all. The green background makes a clear
  // that spills past the clip show up in the right half.
  for (CameraClearFlags flags : {CameraClearFlags::Skybox, CameraClearFlags::SolidColor}) {
    main->clearFlags = flags;
    main->backgroundColor = Vec4(0, 1, 0, 1);
    for (float scale : {1.f, 0.5f}) {
      SCOPED_TRACE(std::to_string(int(flags)) + " at " + std::to_string(scale));
      RenderQuality::Current().renderScale = scale;
      Frames(1);
      EXPECT_GT(Pixel(w / 4, h / 4)[2], 200);
      auto right = Pixel(3 * w / 4, h / 4);
      EXPECT_LT(right[2], 5);
      EXPECT_LT(right[1], 5);
      EXPECT_LT(right[0], 5);
    }
  }
  RenderHooks::SetSceneClip({});
}

TEST_F(WindowFixture, TwoDLayerUsesTopLeftPixelsAndTextures) {
  // Two by two pixels of four bytes each, all opaque green.
  std::vector<uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  TextureHandle tex = gl->CreateTexture(green.data(), 2, 2);
  ASSERT_TRUE(tex);
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) {
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1), with the texture spread
    // once over the whole quad.
    auto quad = [&](float x0, float y0, float x1, float y1, Vec4 c, TextureHandle t, ScissorRect clip = {}) {
      Vertex2D v[6] = {{{x0, y0}, {0, 0}, c}, {{x1, y0}, {1, 0}, c}, {{x1, y1}, {1, 1}, c},
                       {{x0, y0}, {0, 0}, c}, {{x1, y1}, {1, 1}, c}, {{x0, y1}, {0, 1}, c}};
      r.SubmitTriangles(v, 6, t, clip);
    };
    quad(0, 0, 100, 100, Vec4(1, 0, 0, 1), {});
    // White vertices leave the texture's own colour unchanged.
    quad(200, 0, 300, 100, Vec4(1), tex);
    quad(400, 0, 500, 100, Vec4(1, 1, 0, 1), {}, ScissorRect{400, 0, 50, 100});  // right half clipped
  });
  Frames(1);
  // Row 20 lies near the top, so this also checks the direction of y: counted from the bottom, the
  // quads would miss it in any window over 120 pixels high.
  auto red = Pixel(50, 20);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 50);
  auto g = Pixel(250, 20);
  EXPECT_GT(g[1], 200);
  EXPECT_LT(g[0], 50);
  // The clip keeps 400 to 449 of the yellow quad, so 420 is inside it and 480 is cut away.
  EXPECT_GT(Pixel(420, 20)[1], 200);
  EXPECT_LT(Pixel(480, 20)[1], 200);
  gl->DestroyTexture(tex);
}

TEST_F(WindowFixture, ScreenshotCommandWritesAFile) {
  RegisterRenderCommands();
  MakeCamera({0, 1, -5}, {0, 1, 0});
  // A frame has to be drawn first, so that there is a picture to save.
  Frames(1);
  std::filesystem::path out = std::filesystem::path(SNIPER_BINARY_DIR) / "render_command.png";
  std::filesystem::remove(out);
  // Find's result is used without a check, so the commands must have been registered by now.
  CommandResult r = ScriptCommands::Find("screenshot")->handler({out.string()});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(std::filesystem::exists(out));
  // The folder does not exist, and the command must report that as an error result.
  r = ScriptCommands::Find("screenshot")->handler({"/nonexistent-dir/x.png"});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot write"), std::string::npos);
}

TEST_F(WindowFixture, EventsComeOutInBottomLeftPixels) {
  int W = window.drawableWidth(), H = window.drawableHeight();
  // Mouse positions come in window units but events are reported in drawable pixels, and the two
  // differ on high-density displays.
  float sx = float(W) / window.windowWidth(), sy = float(H) / window.windowHeight();
  window.PollEvents({});  // drop what the window manager sent
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 100;
  e.button.y = 50;
  SDL_PushEvent(&e);
  // Cleared between events, as SDL_Event is a union and would keep bytes of the one before.
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 3;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_LCTRL;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  std::vector<WindowEvent> got;
  window.PollEvents([&](const WindowEvent& ev) { got.push_back(ev); });
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].type, WindowEvent::Type::MouseDown);
  EXPECT_EQ(got[0].button, 1);
  EXPECT_FLOAT_EQ(got[0].position.x, 100 * sx);
  // SDL counts y from the top and the engine from the bottom: with H = 720 and sy = 1, a press at
  // 50 comes out at 670.
  EXPECT_FLOAT_EQ(got[0].position.y, H - 50 * sy);
  EXPECT_EQ(got[1].type, WindowEvent::Type::TouchDown);
  EXPECT_EQ(got[1].fingerId, 3);
  EXPECT_FLOAT_EQ(got[1].position.x, 0.5f * W);
  // Finger positions are fractions of the window from the top, so 0.25 down becomes 0.75 up.
  EXPECT_FLOAT_EQ(got[1].position.y, 0.75f * H);
  EXPECT_EQ(got[2].type, WindowEvent::Type::KeyDown);
  EXPECT_EQ(got[2].key, "F11");
  EXPECT_EQ(got[3].type, WindowEvent::Type::KeyUp);
  EXPECT_EQ(got[3].key, "LeftControl");
  EXPECT_EQ(got[4].type, WindowEvent::Type::Quit);
}

}  // namespace

namespace {

TEST_F(WindowFixture, AClosedWindowStopsDrawingWithoutFailing) {
  MakeCamera({0, 1, -5}, {0, 1, 0});
  Add("box", MeshFactory::Box({1, 1, 1}), Material::Create(Vec4(1)), {0, 1, 0}, true);
  Frames(1);
  std::string error;
  // A second Open must be refused with a message and leave the open window as it was.
  EXPECT_FALSE(window.Open({}, &error));
  EXPECT_EQ(error, "the window is already open");
  EXPECT_TRUE(window.isOpen());
  window.Close();
  // Stepping the engine after the window has gone must do no harm, though the renderer can no
  // longer draw.
  Frames(3);
  EXPECT_FALSE(gl->ok());
  EXPECT_FALSE(gl->Screenshot((std::filesystem::path(SNIPER_BINARY_DIR) / "closed.png").string(), &error));
  // The temporary vector lives until the end of this statement, so its pointer is valid during the
  // call.
  EXPECT_FALSE(gl->CreateTexture(std::vector<uint8_t>(4, 255).data(), 1, 1));
}

}  // namespace

namespace {

TEST_F(WindowFixture, WaitingForEventsEndsAtAQuitAndAHiddenWindowCountsAsMinimised) {
  // Empties the queue first, so the quit pushed below is the one that ends the wait.
  window.PollEvents({});
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // Ties the two callbacks together: the first sets it when the quit arrives, and the second
  // reports it so the waiting can stop.
  bool quit = false;
  // A whole minute of waiting ends with the quit already queued.
  window.WaitEvents(60.0, [&](const WindowEvent& ev) { quit |= ev.type == WindowEvent::Type::Quit; },
                    [&] { return quit; });
  EXPECT_TRUE(quit);
  EXPECT_FALSE(window.minimized());
  window.Hide();
  EXPECT_TRUE(window.minimized());
}

}  // namespace

namespace {

TEST(FitAspectTest, BarsGoWhereTheWindowIsOutOfRange) {
  struct Case {
    int w, h;
    float min, max;
    ContentArea area;
  };
  // At 720 x 1280 the lower limit of 4/3 allows a height of 720 / (4/3) = 540, and the 740 left
  // over split into bars of 370. At 3000 x 1000 the upper limit allows a width of 2333, with 333
  // to its left. 1024 x 768 sits right on the lower limit and gets no bars. A limit of 0 means
  // none, and an empty window stays empty.
  const Case cases[] = {
      {1280, 720, 4.f / 3, 21.f / 9, {0, 0, 1280, 720}},   {1024, 768, 4.f / 3, 21.f / 9, {0, 0, 1024, 768}},
      {720, 1280, 4.f / 3, 21.f / 9, {0, 370, 720, 540}},  {3000, 1000, 4.f / 3, 21.f / 9, {333, 0, 2333, 1000}},
      {720, 1280, 0.f, 0.f, {0, 0, 720, 1280}},            {0, 100, 4.f / 3, 0.f, {0, 0, 0, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitAspect(c.w, c.h, c.min, c.max), c.area) << c.w << "x" << c.h;
}

TEST_F(WindowFixture, ALetterboxedWindowDrawsBetweenBlackBarsAndTakesPressesInsideThem) {
  const int W = window.drawableWidth(), H = window.drawableHeight();
  // Taller than the game allows: bars above and below.
  window.SetAspectRange(float(W) / (H * 0.5f), 0.f);
  // The least aspect is now twice the window's own: 1280 x 720 leaves a content height of 360 with
  // bars of 180 above and below.
  const ContentArea a = window.contentArea();
  ASSERT_EQ(a.width, W);
  // An odd window height cannot be halved exactly, hence the tolerance of one pixel.
  ASSERT_NEAR(a.height, H / 2, 1);
  Camera* cam = MakeCamera({0, 1, -5}, {0, 1, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Vec4(0.f, 1.f, 0.f, 1.f);
  Frames(1);
  // The game is told the size of the content area, not that of the window with its bars.
  EXPECT_EQ(gl->screenSize(), Vec2(float(a.width), float(a.height)));
  EXPECT_EQ(Pixel(W / 2, 2), (std::array<uint8_t, 3>{0, 0, 0})) << "the top bar";
  EXPECT_EQ(Pixel(W / 2, H - 3), (std::array<uint8_t, 3>{0, 0, 0})) << "the bottom bar";
  EXPECT_EQ(Pixel(W / 2, H / 2), (std::array<uint8_t, 3>{0, 255, 0})) << "the game";

  window.PollEvents({});
  // Turns the press positions, given in window units, into drawable pixels and back.
  float sy = float(H) / window.windowHeight();
  auto press = [&](int windowY) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = windowY;
    SDL_PushEvent(&e);
  };
  press(int(2 / sy));                   // on the top bar: not the game's
  press(window.windowHeight() / 2);     // in the middle of the game
  std::vector<WindowEvent> got;
  window.PollEvents([&](const WindowEvent& ev) { got.push_back(ev); });
  // Two presses went in, and the one on the bar must not come out.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, WindowEvent::Type::MouseDown);
  // The event's y starts at the bottom of the content: with H = 720 and bars of 180, the middle is
  // 360 - 180 = 180.
  EXPECT_NEAR(got[0].position.y, H / 2.f - a.y, 1.f) << "counted from the content's bottom";
  window.SetAspectRange(0.f, 0.f);
}

}  // namespace
