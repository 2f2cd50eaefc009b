/*
 * Draws the cameras' 3D views and the 2D layers with OpenGL and keeps the GPU copies of meshes and
 * textures. BeginFrame picks the render scale and the target, PrepareItems merges static meshes
 * into world-space batches, and DrawCamera draws opaque things, sky, blended meshes and particles
 * in that order. Draw2D first stretches a scaled view into the window, then draws the layers at
 * full size. EndFrame swaps and feeds the frame's cost to the scale keeper, whose answer the next
 * BeginFrame uses. Later steps rely on the GL state, the target and the batch generation left by
 * earlier ones.
 */
#include "render/GLRenderer.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "render/ParticleSystem.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"

namespace eng {

namespace {

// Lighting and fog are worked out per vertex: faces are flat, meshes are fine enough (the ground
// is a grid), and on a software rasteriser the per-pixel work is what a frame costs.
constexpr const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform int uUnlit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec2 uFade;
out vec2 vUV;
out vec4 vColor;
out float vFog;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vec4 c = aColor * iColor;
  if (uUnlit == 0) {
    vec3 n = normalize(mat3(m) * aNormal);
    float diff = max(dot(n, -uSunDir), 0.0);
    c.rgb *= uAmbient * (0.825 + 0.175 * n.y) + uSunColor * diff;
  }
  float f = 1.0;
  float d = length(w.xyz - uCamPos);
  if (uFogMode != 0) {
    if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4);
    else if (uFogMode == 2) f = exp(-uFogParams.z * d);
    else { float x = uFogParams.z * d; f = exp(-x * x); }
  }
  if (uFade.y > 0.0) f = min(f, (uFade.y - d) / max(uFade.y - uFade.x, 1e-4));
  vFog = clamp(f, 0.0, 1.0);
  vColor = c;
  vUV = aUV;
  gl_Position = uViewProj * w;
}
)";

// Fog is mixed in after the texture and leaves alpha alone, so a distant blended surface takes the
// fog colour but keeps its opacity.
constexpr const char* kMeshFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform int uUseTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTex != 0) c *= texture(uTex, vUV);
  c.rgb = mix(uFogColor, c.rgb, vFog);
  fragColor = c;
}
)";

// Drawn after the opaque geometry at the far plane, so only the pixels left uncovered are shaded.
// Points on the near and far planes are affine in screen position, so the ray between them
// interpolates exactly.
constexpr const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Both halves meet in the horizon colour at d.y 0. The square root makes the sky colour come in
// fast (d.y 0.25 is already half way), and the ground colour is complete at d.y -1/6.
constexpr const char* kSkyFS = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uSky, sqrt(d.y)) : mix(uHorizon, uGround, min(1.0, -d.y * 6.0));
  fragColor = vec4(c, 1.0);
}
)";

// Turns pixels with y down into clip space with y up: on a screen 720 high, y 0 becomes 1 and y
// 720 becomes -1.
constexpr const char* k2DVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Has no switch for untextured triangles: Draw2D binds a white pixel for them, so the product is
// the vertex colour.
constexpr const char* k2DFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// Interleaved layout of 36 bytes that SetVertex3DLayout describes to GL. The colour is stored as
// four bytes and read back as 0..1, so a change to a field here needs the same change there.
struct Vertex3D {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// What differs between copies of one mesh in an instanced draw. The matrix fills attributes 4 to
// 7, one column each, and the colour attribute 8; DrawInstanced's offsets rely on the matrix
// coming first.
struct Instance {
  Mat4 m;
  Vec4 color;
};

// Clamps before scaling, so a colour above 1 saturates at 255 instead of wrapping round; 0.5 gives
// 127.5, which rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); }

Vertex3D MakeVertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Vec4& c) {
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {ToByte(c.x), ToByte(c.y), ToByte(c.z), ToByte(c.w)}};
}

// Returns 0 on failure, with the compiler's message in log (cut to the buffer's size) and the
// shader object already deleted.
GLuint Compile(GLenum type, const char* src, std::string* log) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    *log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds a program or returns 0 with the reason logged. The fragment shader is not tried once the
// vertex shader has failed, so at most the vertex shader is left to delete on that path.
GLuint Link(const char* vs, const char* fs, const char* what) {
  std::string log;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, &log);
  GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, &log) : 0;
  if (!v || !f) {
    Log::Error(std::string("the ") + what + " shader does not compile: " + log);
    if (v) glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Once attached, the shaders are only marked for deletion and live until the program goes, so
  // nothing else has to remember them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    Log::Error(std::string("the ") + what + " shader does not link: " + buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The caller must have bound the vertex array and the vertex buffer: each pointer call records the
// buffer bound at that moment in the current vertex array.
void SetVertex3DLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), (void*)offsetof(Vertex3D, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), (void*)offsetof(Vertex3D, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), (void*)offsetof(Vertex3D, uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex3D), (void*)offsetof(Vertex3D, color));
}

// Instance attributes (model matrix and colour) as constants, for merged or streamed geometry.
void SetConstantInstance(const Vec4& color) {
  // An identity matrix, since merged and streamed vertices are already in world space. The
  // constants count only where arrays 4 to 8 are disabled in the bound vertex array, as in the
  // stream's and the batches'; a mesh's own vertex array enables them.
  glVertexAttrib4f(4, 1, 0, 0, 0);
  glVertexAttrib4f(5, 0, 1, 0, 0);
  glVertexAttrib4f(6, 0, 0, 1, 0);
  glVertexAttrib4f(7, 0, 0, 0, 1);
  glVertexAttrib4f(8, color.x, color.y, color.z, color.w);
}

// Makes the particle texture: white, with opacity falling smoothly from the centre to nothing at
// the rim and in the corners. Half way out, a is 0.5 and the curve gives 0.25 * 2 = 0.5. The
// colour stays white where alpha is 0, so filtering brings no dark fringe in.
std::vector<uint8_t> SoftDisc(int n) {
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = Clamp01(1.f - r);
      a = a * a * (3.f - 2.f * a);
      uint8_t* p = &px[(size_t(y) * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte(a);
    }
  return px;
}

}  // namespace

struct GLRenderer::Impl {
  bool ok = false;
  std::string name;
  GLuint meshProg = 0, skyProg = 0, prog2D = 0;
  struct {
    GLint viewProj, tex, useTex, unlit, sunDir, sunColor, ambient, camPos, fogMode, fogParams, fogColor, fade;
  } u{};
  GLint skyInv = -1, skySky = -1, skyHorizon = -1, skyGround = -1;
  GLint u2DScreen = -1, u2DTex = -1;
  // The sky takes its corners from gl_VertexID, but a core profile context still refuses to draw
  // without a vertex array bound.
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  GLuint streamVao = 0, streamVbo = 0;
  GLuint vao2D = 0, vbo2D = 0;
  GLuint white = 0, disc = 0;

  // GPU copy of one mesh. The weak reference lets the mesh be freed elsewhere and tells Collect
  // when to delete the buffers; the version shows when the data must be uploaded again. An entry
  // that is not valid remembers a refused mesh, so its error is logged once per version and not
  // every frame.
  struct MeshEntry {
    std::weak_ptr<Mesh> ref;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    bool valid = false;
  };
  std::unordered_map<const Mesh*, MeshEntry> meshes;
  // Id 0 marks a texture that was refused; its users are then drawn untextured.
  struct TexEntry {
    std::weak_ptr<Texture> ref;
    GLuint id = 0;
  };
  std::unordered_map<const Texture*, TexEntry> textures;
  // The size and format that UpdateTexture needs, kept here because a handle does not say whether
  // its texture holds coverage.
  struct Tex2D {
    int width, height;
    bool coverage = false;
  };
  // Keyed by the GL texture name, which is also the id in the handle given out.
  std::unordered_map<uint32_t, Tex2D> textures2D;

  // Static meshes that share a texture and a lighting mode, merged into one pair of buffers. The
  // shared pointer keeps the texture alive as long as the batch needs it.
  struct StaticBatch {
    std::shared_ptr<Texture> texture;
    bool unlit = false;
    GLuint vao = 0, vbo = 0, ebo = 0;
    // Per-camera scratch: the visible members' ranges.
    struct Member {
      float key;
      // Counted in indices; DrawStaticBatches turns first into a byte offset.
      uint32_t first, count;
    };
    std::vector<Member> members;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
  };
  std::vector<StaticBatch> batches;
  // Goes up with every merge. A renderer's slot refers to the present batches only while its
  // generation equals this one; 0 means that nothing has been merged.
  uint64_t generation = 0;
  std::shared_ptr<Material> defaultMaterial = Material::Create(Vec4(1.f));

  std::vector<Instance> instances;
  std::vector<Vertex3D> stream;
  std::vector<Vertex2D> verts2D;
  // The 3D view below full size: drawn here, then stretched into the window.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  bool scaled = false;  // this frame's cameras draw into sceneFbo
  // ResolveScene is reached from both Draw2D and EndFrame; this lets it stretch the view once a
  // frame.
  bool resolved = false;
  float scale = 1.f;
  RenderScaleKeeper keeper;
  float keeperHighest = -1.f, keeperLowest = -1.f;
  // The goal is clamped to 1..1000 before it is compared, so -1 never matches and the first
  // ChooseScale always sets the keeper up.
  int keeperGoal = -1;
  std::chrono::steady_clock::time_point frameStart{};
  bool timing = false;

  long frames = 0;
  int drawCalls = 0;
  long triangles = 0;

  MeshEntry* MeshFor(const std::shared_ptr<Mesh>& m);
  GLuint TextureFor(const std::shared_ptr<Texture>& t);
  void Collect();
  void ClearBatches();
  void Upload(GLuint vbo, const void* data, size_t bytes) {
    // Leaves vbo bound. Giving the buffer new, empty storage first lets the driver hand out fresh
    // memory instead of waiting for a draw that still reads the old contents.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
  }
  void SetMaterial(const Material& m, bool forceUnlit = false) {
    // The material's colour is not set here, as it travels with each instance. TextureFor binds a
    // texture only while uploading it, so the bind at the end is needed for those already on the
    // GPU.
    GLuint tex = m.texture ? TextureFor(m.texture) : 0;
    glUniform1i(u.useTex, tex ? 1 : 0);
    glUniform1i(u.unlit, (m.unlit || forceUnlit) ? 1 : 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
  }
  void DrawStream(GLuint texture, bool additive);

  // A camera's pass, in the order DrawCamera runs it.
  struct Drawable {
    // Points into the meshes map. Entries of an unordered_map stay where they are when others are
    // added, so MeshFor may go on uploading while these are collected; Collect, which erases
    // entries, runs at the start of a frame, before any are made.
    MeshEntry* mesh;
    const Material* material;
    const RenderSystem::Item* item;
    float distance;  // to the camera; blended ones only
  };
  void ClearView(const RenderSystem::View& v, int ox, int oy, Vec2 window, float screenHeight);
  void ChooseScale();
  bool SceneShaders();
  // Remembers a failed build, so the shaders are not compiled and the error not logged again for
  // every camera.
  bool sceneShadersFailed = false;
  bool PrepareSceneTarget(int w, int h);
  void ReleaseSceneTarget();
  void BeginMeshes(const RenderSystem::View& v);
  void SortVisible(const RenderSystem::View& v, const std::vector<const RenderSystem::Item*>& visible,
                   std::vector<Drawable>& opaque, std::vector<Drawable>& blended);
  void DrawInstanced(std::vector<Drawable>& list, bool sortByKey);
  void DrawStaticBatches();
  void DrawSky(const RenderSystem::View& v);
  void DrawBlended(std::vector<Drawable>& blended);
  void DrawParticles(const RenderSystem::View& v, const std::vector<ParticleSystem*>& particles);
};

// Finds or uploads the GPU copy of a mesh; null means there is nothing to draw. A new entry has an
// empty reference, so it fails the test below and takes the same path as a changed mesh.
GLRenderer::Impl::MeshEntry* GLRenderer::Impl::MeshFor(const std::shared_ptr<Mesh>& m) {
  MeshEntry& e = meshes[m.get()];
  auto held = e.ref.lock();
  if (held.get() == m.get() && e.version == m->version()) return e.valid ? &e : nullptr;
  // New, changed, or a freed mesh's address reused.
  e.ref = m;
  e.version = m->version();
  std::string why;
  if (!m->Validate(&why)) {
    Log::Error("mesh not drawn: " + why);
    e.valid = false;
    return nullptr;
  }
  // Only positions are needed for every vertex. Where the other lists are missing or shorter, the
  // normal is up, the texture coordinate zero and the colour white.
  std::vector<Vertex3D> v(m->positions.size());
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = MakeVertex(m->positions[i], i < m->normals.size() ? m->normals[i] : vec3::up,
                      i < m->uvs.size() ? m->uvs[i] : Vec2(0.f), i < m->colors.size() ? m->colors[i] : Vec4(1.f));
  // A changed mesh keeps its GL names and just has its buffers filled again.
  if (!e.vao) {
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.ebo);
  }
  glBindVertexArray(e.vao);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex3D)), v.data(), GL_STATIC_DRAW);
  SetVertex3DLayout();
  // The index buffer binding belongs to the vertex array, so it must be made while that is bound;
  // drawing later needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * 4), m->indices.data(), GL_STATIC_DRAW);
  // Enables the instance attributes, advancing once per instance. Their pointers are left to
  // DrawInstanced, which sets them for each run before it draws.
  for (GLuint a = 4; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  e.indexCount = GLsizei(m->indices.size());
  // A mesh without indices is kept as an entry but is never drawn.
  e.valid = e.indexCount > 0;
  return e.valid ? &e : nullptr;
}

// Finds or uploads the GPU copy of a texture and returns its name, or 0 if it cannot be used.
// There is no version to compare as for meshes: repeat and smooth are read at the upload, so
// changing them after the first use has no effect on the copy.
GLuint GLRenderer::Impl::TextureFor(const std::shared_ptr<Texture>& t) {
  TexEntry& e = textures[t.get()];
  auto held = e.ref.lock();
  if (held.get() == t.get()) return e.id;
  // Set before the size check, so a refused texture is recognised next time and its error is not
  // repeated.
  e.ref = t;
  if (t->pixels().size() != size_t(t->width()) * t->height() * 4 || t->width() <= 0) {
    Log::Error("texture '" + t->name + "' not drawn: its pixels do not match its size");
    return e.id = 0;
  }
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
  GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (t->smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    // Blends four texels within the nearest mipmap level, which costs less than blending two
    // levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return e.id;
}

// Deletes the GPU copies whose mesh or texture has been freed. Names that are still 0, as in
// refused entries, are ignored by the GL delete calls.
void GLRenderer::Impl::Collect() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.ref.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.ref.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

// The slots in the renderers still describe the deleted ranges afterwards, so PrepareItems raises
// the generation right after calling this.
void GLRenderer::Impl::ClearBatches() {
  for (auto& b : batches) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ebo);
  }
  batches.clear();
}

// The scale for this frame: the quality's, or the keeper's within the quality's range.
void GLRenderer::Impl::ChooseScale() {
  const RenderQuality& q = RenderQuality::Current();
  const float highest = RenderQuality::Scale();
  // The lower limit can never pass the upper one, so a quality with a low scale simply leaves the
  // keeper a single value.
  const float lowest = std::clamp(q.lowestRenderScale, RenderQuality::kLowestRenderScale, highest);
  const int goal = std::clamp(q.frameRateGoal, 1, 1000);
  // The keeper is set up again only when a setting changes, because Reset throws away the times it
  // has gathered. A goal of 60 frames becomes 1/60 of a second.
  if (highest != keeperHighest || lowest != keeperLowest || goal != keeperGoal) {
    RenderScaleKeeper::Settings ks;
    ks.highest = highest;
    ks.lowest = lowest;
    ks.goalSeconds = 1.0 / goal;
    keeper.Reset(ks, highest);
    keeperHighest = highest;
    keeperLowest = lowest;
    keeperGoal = goal;
  }
  scale = keeper.scale();
}

// Makes sure the off-screen target has this size, reusing its GL names when only the size changed.
// A rebuild ends with the window's framebuffer bound whether or not it worked, so the caller binds
// the target itself.
bool GLRenderer::Impl::PrepareSceneTarget(int w, int h) {
  if (sceneFbo && sceneW == w && sceneH == h) return true;
  if (!sceneFbo) {
    // Renderbuffers are enough: the picture is only copied to the window and never sampled by a
    // shader.
    glGenFramebuffers(1, &sceneFbo);
    glGenRenderbuffers(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::Error("the scaled 3D view cannot be drawn off screen; it is drawn at full size");
    ReleaseSceneTarget();
    return false;
  }
  sceneW = w;
  sceneH = h;
  return true;
}

void GLRenderer::Impl::ReleaseSceneTarget() {
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  GLuint rbs[] = {sceneColor, sceneDepth};
  // Both renderbuffers are generated together, so testing one covers the two. Zeroing the names
  // below makes the next PrepareSceneTarget build everything anew.
  if (sceneColor) glDeleteRenderbuffers(2, rbs);
  sceneFbo = sceneColor = sceneDepth = 0;
  sceneW = sceneH = 0;
}

// Builds the 3D programs when the first camera needs them, then answers at once. False means that
// the camera is not drawn.
bool GLRenderer::Impl::SceneShaders() {
  if (meshProg && skyProg) return true;
  if (sceneShadersFailed) return false;
  if (!meshProg) meshProg = Link(kMeshVS, kMeshFS, "mesh");
  if (!skyProg) skyProg = Link(kSkyVS, kSkyFS, "sky");
  if (!meshProg || !skyProg) {
    Log::Error("the 3D view is not drawn: its shaders did not build");
    sceneShadersFailed = true;
    return false;
  }
  auto loc = [&](const char* n) { return glGetUniformLocation(meshProg, n); };
  // Filled by position, so this order must stay that of the struct's members.
  u = {loc("uViewProj"), loc("uTex"),      loc("uUseTex"), loc("uUnlit"),     loc("uSunDir"), loc("uSunColor"),
       loc("uAmbient"),  loc("uCamPos"),   loc("uFogMode"), loc("uFogParams"), loc("uFogColor"),
       loc("uFade")};
  skyInv = glGetUniformLocation(skyProg, "uInvViewProj");
  skySky = glGetUniformLocation(skyProg, "uSky");
  skyHorizon = glGetUniformLocation(skyProg, "uHorizon");
  skyGround = glGetUniformLocation(skyProg, "uGround");
  // A uniform is set on the program in use, so the program has to be current for the sampler to be
  // tied to texture unit 0.
  glUseProgram(meshProg);
  glUniform1i(u.tex, 0);
  glUseProgram(0);
  return true;
}

// Draws the gathered world-space triangles and empties the list, keeping its memory for the next
// use. The mesh program must be current, since the uniforms set here belong to it. Additive
// drawing adds colour times alpha to what is there; otherwise the background is dimmed by the same
// alpha.
void GLRenderer::Impl::DrawStream(GLuint texture, bool additive) {
  if (stream.empty()) return;
  glBindVertexArray(streamVao);
  // The attribute pointers recorded in the constructor still hold, because the buffer keeps its
  // name when its storage is replaced.
  Upload(streamVbo, stream.data(), stream.size() * sizeof(Vertex3D));
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glUniform1i(u.useTex, 1);
  glUniform1i(u.unlit, 1);
  glBindTexture(GL_TEXTURE_2D, texture);
  SetConstantInstance(Vec4(1.f));
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(stream.size()));
  ++drawCalls;
  triangles += long(stream.size() / 3);
  stream.clear();
}

// ---------------------------------------------------------------- setup

GLRenderer::GLRenderer(Window& window, GLRendererOptions options)
    : impl_(std::make_unique<Impl>()), window_(window), options_(options) {
  Impl& I = *impl_;
  // Leaving early keeps ok false, and the drawing methods then return without touching GL.
  if (!window.isOpen()) {
    Log::Error("the GL renderer needs an open window; nothing will be drawn");
    return;
  }
  // Reads the window's size now, so the screen size is known before the first frame begins.
  OnFrameBegin();
  I.timing = false;  // making the renderer is no frame
  I.name = window.rendererName();
  // The 3D shaders wait for the first camera: a first frame of 2D layers only (a splash) is shown
  // without compiling them.
  I.prog2D = Link(k2DVS, k2DFS, "2D");
  if (!I.prog2D) return;
  I.u2DScreen = glGetUniformLocation(I.prog2D, "uScreen");
  I.u2DTex = glGetUniformLocation(I.prog2D, "uTex");
  glUseProgram(I.prog2D);
  glUniform1i(I.u2DTex, 0);
  glUseProgram(0);

  glGenVertexArrays(1, &I.emptyVao);
  glGenBuffers(1, &I.instanceVbo);
  glGenVertexArrays(1, &I.streamVao);
  glGenBuffers(1, &I.streamVbo);
  glBindVertexArray(I.streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, I.streamVbo);
  SetVertex3DLayout();
  glGenVertexArrays(1, &I.vao2D);
  glGenBuffers(1, &I.vbo2D);
  glBindVertexArray(I.vao2D);
  glBindBuffer(GL_ARRAY_BUFFER, I.vbo2D);
  glEnableVertexAttribArray(0);
  // The offsets follow Vertex2D, whose colour is four floats here, unlike the bytes of the 3D
  // vertices.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, color));
  glBindVertexArray(0);

  // Makes a square texture of n by n pixels. Without mipmaps the filter must not ask for any, or
  // GL treats the texture as incomplete.
  auto makeTex = [](const std::vector<uint8_t>& px, int n, bool mip) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
  };
  I.white = makeTex(std::vector<uint8_t>(4, 255), 1, false);
  I.disc = makeTex(SoftDisc(64), 64, true);
  // Set last, so a constructor that stopped early never reports a usable renderer.
  I.ok = true;
}

GLRenderer::~GLRenderer() {
  Impl& I = *impl_;
  // Without an open window there is no context to delete from, and without the 2D program the
  // constructor stopped before making the other objects. The renderer therefore has to go before
  // the window closes if it is to release its objects itself.
  if (!window_.isOpen() || !I.prog2D) return;
  I.ClearBatches();
  I.ReleaseSceneTarget();
  for (auto& [k, e] : I.meshes) {
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ebo);
  }
  for (auto& [k, e] : I.textures) glDeleteTextures(1, &e.id);
  for (auto& [id, t] : I.textures2D) {
    GLuint g = id;
    glDeleteTextures(1, &g);
  }
  GLuint texs[] = {I.white, I.disc};
  glDeleteTextures(2, texs);
  GLuint vaos[] = {I.emptyVao, I.streamVao, I.vao2D};
  glDeleteVertexArrays(3, vaos);
  GLuint bufs[] = {I.instanceVbo, I.streamVbo, I.vbo2D};
  glDeleteBuffers(3, bufs);
  if (I.meshProg) glDeleteProgram(I.meshProg);
  if (I.skyProg) glDeleteProgram(I.skyProg);
  glDeleteProgram(I.prog2D);
}

// Asks the window every time, so the renderer falls quiet when the window is closed under it.
bool GLRenderer::ok() const { return impl_->ok && window_.isOpen(); }
const std::string& GLRenderer::rendererName() const { return impl_->name; }
size_t GLRenderer::staticBatchCount() const { return impl_->batches.size(); }

void GLRenderer::OnFrameBegin() {
  impl_->frameStart = std::chrono::steady_clock::now();
  impl_->timing = true;
  if (window_.isOpen()) {
    ContentArea a = window_.contentArea();
    // An empty content area keeps the last known sizes, so the divisions by the screen size, as in
    // the 2D shader, never meet a zero from here.
    if (a.width > 0 && a.height > 0) {
      screen_ = {float(a.width), float(a.height)};
      origin_ = {a.x, a.y};
      drawable_ = {window_.drawableWidth(), window_.drawableHeight()};
    }
  }
}

// ---------------------------------------------------------------- 2D textures

TextureHandle GLRenderer::CreateTexture(const uint8_t* rgba, int width, int height) {
  // Failures return a handle with id 0, which tests false and which Draw2D treats as untextured.
  if (!ok()) return {};
  if (!rgba || width <= 0 || height <= 0) {
    Log::Error("texture not created: " + std::to_string(width) + "x" + std::to_string(height) +
               (rgba ? "" : " without pixels"));
    return {};
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  impl_->textures2D[id] = {width, height};
  return {id, width, height};
}

TextureHandle GLRenderer::CreateCoverageTexture(const uint8_t* alpha, int width, int height) {
  if (!ok()) return {};
  if (!alpha || width <= 0 || height <= 0) {
    Log::Error("texture not created: " + std::to_string(width) + "x" + std::to_string(height) +
               (alpha ? "" : " without pixels"));
    return {};
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are packed without padding. At GL's default alignment of 4, a row 5 pixels wide would be
  // read as 8 bytes and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  // Sampling gives (1, 1, 1, coverage), so the same 2D shader serves glyphs and colour pictures.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  impl_->textures2D[id] = {width, height, true};
  return {id, width, height};
}

void GLRenderer::UpdateTexture(TextureHandle tex, const uint8_t* rgba) {
  if (!ok()) return;
  // The size and format come from the record made at creation, not from the handle, so the data
  // must hold width * height pixels of that format: one byte each for coverage, four otherwise.
  // The whole picture is replaced.
  auto it = impl_->textures2D.find(tex.id);
  if (it == impl_->textures2D.end() || !rgba) {
    Log::Error("texture " + std::to_string(tex.id) + " not updated: " + (rgba ? "it does not exist" : "no pixels"));
    return;
  }
  glBindTexture(GL_TEXTURE_2D, tex.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, it->second.width, it->second.height, it->second.coverage ? GL_RED : GL_RGBA,
                  GL_UNSIGNED_BYTE, rgba);
}

void GLRenderer::DestroyTexture(TextureHandle tex) {
  if (!tex) return;
  // The record goes before ok() is asked, so a handle is forgotten even when the window has
  // already closed.
  if (!impl_->textures2D.erase(tex.id)) {
    Log::Warning("texture " + std::to_string(tex.id) + " destroyed twice or never made");
    return;
  }
  if (!ok()) return;
  GLuint id = tex.id;
  glDeleteTextures(1, &id);
}

bool GLRenderer::HasTexture(TextureHandle t) const { return impl_->textures2D.count(t.id) > 0; }

// ---------------------------------------------------------------- frame

void GLRenderer::BeginFrame() {
  Impl& I = *impl_;
  // Reset before ok() is tested, so EndFrame reports zeros and not old figures when nothing can be
  // drawn.
  I.drawCalls = 0;
  I.triangles = 0;
  if (!ok()) return;
  // Every 300th frame, about 5 seconds at 60 a second, freed meshes and textures are cleaned up,
  // before this frame takes pointers into the maps.
  if (++I.frames % 300 == 0) I.Collect();
  // glClear obeys the scissor box and the depth mask, so whatever the last frame left in both is
  // put back before clearing.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, GLsizei(drawable_.x), GLsizei(drawable_.y));  // the letterbox bars too
  glDepthMask(GL_TRUE);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  I.ChooseScale();
  I.scaled = false;
  I.resolved = false;
  const bool bars = origin_.x > 0 || origin_.y > 0 || int(screen_.x) < drawable_.x || int(screen_.y) < drawable_.y;
  // A scaled view is stretched over every pixel of the content area: only the bars need clearing,
  // or, under a scene clip, what lies outside it (only the clip is stretched).
  const ScissorRect clip = RenderHooks::sceneClip();
  const bool cleared = I.scale >= 1.f || bars || (clip.w > 0 && clip.h > 0);
  if (cleared) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (I.scale < 1.f && screen_.x > 0 && screen_.y > 0) {
    // 1280 x 720 at scale 0.75 is drawn at 960 x 540; a tiny window still gets one pixel each way.
    const int w = std::max(1, int(std::lround(screen_.x * I.scale)));
    const int h = std::max(1, int(std::lround(screen_.y * I.scale)));
    if (I.PrepareSceneTarget(w, h)) {
      I.scaled = true;
      glBindFramebuffer(GL_FRAMEBUFFER, I.sceneFbo);
      glViewport(0, 0, w, h);
      // The target is cleared as well, because a camera that draws a sky or clears only depth does
      // not clear the colour itself.
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  // The window's clear was skipped in the hope of a scaled view. If the target could not be made,
  // the cameras draw straight into the window and need it after all.
  if (!I.scaled && !cleared) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Reports 1 when the off-screen target could not be made, since the view is then drawn at full
// size whatever scale was chosen.
float GLRenderer::renderScale() const { return impl_->scaled ? impl_->scale : 1.f; }

// The scaled 3D view stretched over the content area, before the 2D layers go on top at full size.
void GLRenderer::ResolveScene() {
  Impl& I = *impl_;
  // Does nothing for a frame drawn at full size or one already stretched.
  if (!I.scaled || I.resolved) return;
  I.resolved = true;
  glDisable(GL_SCISSOR_TEST);
  // Under a scene clip only its pixels are stretched (the rest was cleared in BeginFrame): on a
  // software rasteriser the filtered stretch costs per pixel.
  const ScissorRect clip = RenderHooks::sceneClip();
  if (clip.w > 0 && clip.h > 0) {
    // Counts from the bottom to the clip's lower edge, despite the name: y 100 and height 200 on
    // 720 rows give 420.
    const int top = int(screen_.y) - (clip.y + clip.h);
    glScissor(origin_.x + clip.x, origin_.y + top, clip.w, clip.h);
    glEnable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The blit obeys the scissor box set above. Only colour is copied: GL allows linear filtering
  // for colour alone, and the 2D layers use no depth.
  glBlitFramebuffer(0, 0, I.sceneW, I.sceneH, origin_.x, origin_.y, origin_.x + int(screen_.x),
                    origin_.y + int(screen_.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++I.drawCalls;
}

void GLRenderer::PrepareItems(const std::vector<Item>& items) {
  Impl& I = *impl_;
  if (!ok()) return;
  // Transparent things must be sorted by distance on their own, and one that has moved or changed
  // since it was merged no longer matches its baked vertices; neither goes into a batch.
  auto eligible = [](const Item& it) {
    const MeshRenderer* r = it.renderer;
    return r->isStatic && !r->staticSlot.moved && !(r->material && r->material->transparent);
  };
  bool rebuild = false;
  for (const Item& it : items) {
    if (!eligible(it)) continue;
    MeshRenderer::StaticSlot& s = it.renderer->staticSlot;
    if (s.generation == I.generation && I.generation != 0) {
      const Material* m = it.renderer->material.get();
      // Comparing the material's address is not enough, since a material can be edited in place,
      // so the values baked into the batch are compared too.
      bool same = m == s.material && (!m || (m->color == s.color && m->texture.get() == s.texture && m->unlit == s.unlit));
      if (!same || std::memcmp(&s.matrix, &it.matrix, sizeof(Mat4)) != 0) {
        // The merged copy stays in the buffers, but with generation 0 SortVisible no longer picks
        // its range and draws the mesh as an instance. One moving object thus costs no rebuild.
        s.moved = true;  // drawn on its own from now on
        s.generation = 0;
      }
    } else {
      // An opaque static renderer that is not in the present batches, such as a new one, causes
      // all of them to be merged again.
      rebuild = true;
    }
  }
  if (!rebuild) return;

  // Merge every static renderer of this frame in world space, one batch per texture and lighting
  // mode (colours go into the vertices), so the whole scenery sorts near to far together.
  I.ClearBatches();
  // Old slots stop matching at once, including those of renderers that are not among this frame's
  // items.
  ++I.generation;
  // Maps a texture and lighting mode to a position that is the same in batches, verts and inds.
  std::map<std::pair<const Texture*, bool>, size_t> byKey;
  std::vector<std::vector<Vertex3D>> verts;
  std::vector<std::vector<uint32_t>> inds;
  for (const Item& it : items) {
    if (!eligible(it)) continue;
    MeshRenderer* r = it.renderer;
    const Mesh& m = *r->mesh;
    if (!m.Validate() || m.indices.empty()) continue;
    const std::shared_ptr<Material>& mat = r->material ? r->material : I.defaultMaterial;
    auto [pos, fresh] = byKey.emplace(std::make_pair(mat->texture.get(), mat->unlit), I.batches.size());
    if (fresh) {
      I.batches.push_back({});
      I.batches.back().texture = mat->texture;
      I.batches.back().unlit = mat->unlit;
      verts.emplace_back();
      inds.emplace_back();
    }
    size_t b = pos->second;
    auto& V = verts[b];
    auto& X = inds[b];
    // The inverse transpose keeps normals at right angles to their faces under uneven scaling:
    // where x is stretched by 2, the normal's x is halved before it is normalised again.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.matrix)));
    // The mesh's indices start from 0, so they are moved past the vertices already merged: with 24
    // of those, index 3 becomes 27.
    uint32_t base = uint32_t(V.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      Vec3 p = Vec3(it.matrix * Vec4(m.positions[i], 1.f));
      Vec3 n = Normalized(nm * (i < m.normals.size() ? m.normals[i] : vec3::up));
      V.push_back(MakeVertex(p, n, i < m.uvs.size() ? m.uvs[i] : Vec2(0.f),
                             (i < m.colors.size() ? m.colors[i] : Vec4(1.f)) * mat->color));
    }
    MeshRenderer::StaticSlot& s = r->staticSlot;
    s.generation = I.generation;
    s.batch = int(b);
    // Remembering its own range lets each renderer still be culled and sorted separately inside
    // the shared buffers.
    s.firstIndex = uint32_t(X.size());
    s.indexCount = uint32_t(m.indices.size());
    s.matrix = it.matrix;
    // Null when the renderer has no material, which is what the comparison at the top expects; the
    // colour and texture kept below are then the default material's.
    s.material = r->material.get();
    s.color = mat->color;
    s.texture = mat->texture.get();
    s.unlit = mat->unlit;
    for (uint32_t i : m.indices) X.push_back(base + i);
  }
  for (size_t b = 0; b < I.batches.size(); ++b) {
    auto& B = I.batches[b];
    glGenVertexArrays(1, &B.vao);
    glGenBuffers(1, &B.vbo);
    glGenBuffers(1, &B.ebo);
    glBindVertexArray(B.vao);
    glBindBuffer(GL_ARRAY_BUFFER, B.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts[b].size() * sizeof(Vertex3D)), verts[b].data(), GL_STATIC_DRAW);
    SetVertex3DLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, B.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(inds[b].size() * 4), inds[b].data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
}

// ---------------------------------------------------------------- one camera's pass

void GLRenderer::Impl::ClearView(const RenderSystem::View& v, int ox, int oy, Vec2 window, float screenHeight) {
  // The view's pixels within the content area, which lies at (ox, oy) in the window; scaled, in
  // the scene target, which is the content area at the scale.
  GLint px, py;
  GLsizei pw, ph;
  if (scaled) {
    const float k = scale;
    px = GLint(std::lround(v.pixels.x * k));
    py = GLint(std::lround(v.pixels.y * k));
    pw = std::max<GLsizei>(1, GLsizei(std::lround(v.pixels.width * k)));
    ph = std::max<GLsizei>(1, GLsizei(std::lround(v.pixels.height * k)));
    // From here on the surface is the scene target, so the test for a view that covers everything
    // must compare against its size.
    window = Vec2(float(sceneW), float(sceneH));
  } else {
    px = GLint(v.pixels.x) + ox;
    py = GLint(v.pixels.y) + oy;
    pw = GLsizei(v.pixels.width);
    ph = GLsizei(v.pixels.height);
  }
  glViewport(px, py, pw, ph);
  // Scissored clears are slow on a software rasteriser: only clip when the view is part of the window.
  bool whole = px <= 0 && py <= 0 && pw >= GLsizei(window.x) && ph >= GLsizei(window.y);
  if (whole) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    // Keeps the clear inside this view, so a second camera in a corner does not wipe the picture
    // around it.
    glScissor(px, py, pw, ph);
    glEnable(GL_SCISSOR_TEST);
  }
  glDepthMask(GL_TRUE);
  const Camera& cam = *v.camera;
  const ScissorRect clip = RenderHooks::sceneClip();
  const bool clipped = clip.w > 0 && clip.h > 0;
  bool colourInClip = false;  // outside a scene clip the window stays black
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:  // the sky is drawn after the opaque geometry
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor: {
      const Vec4& c = cam.backgroundColor;
      glClearColor(c.x, c.y, c.z, c.w);
      // Scaled, only the clip is stretched into the window anyway.
      colourInClip = clipped && !scaled;
      glClear(colourInClip ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  // Only what a screen effect leaves uncovered is drawn (the clears above stay whole: scissored
  // ones cost more than they save).
  if (clipped) {
    // Edges are rounded outwards so that partly covered pixels are drawn: at scale 0.75 a clip
    // from x 11 to 21 runs from 8.25 to 15.75 and becomes 8 to 16.
    const float k = scaled ? scale : 1.f;
    const int bx = scaled ? 0 : ox, by = scaled ? 0 : oy;
    // The clip counts rows from the top, GL from the bottom.
    int cx0 = bx + int(std::floor(clip.x * k)), cx1 = bx + int(std::ceil((clip.x + clip.w) * k));
    // With 720 rows, y 100, height 200 and scale 0.75, the clip runs from 420 * 0.75 = 315 up to
    // 620 * 0.75 = 465.
    int cy0 = by + int(std::floor((screenHeight - float(clip.y + clip.h)) * k));
    int cy1 = by + int(std::ceil((screenHeight - float(clip.y)) * k));
    cx0 = std::max(cx0, int(px));
    cy0 = std::max(cy0, int(py));
    cx1 = std::min(cx1, int(px + pw));
    cy1 = std::min(cy1, int(py + ph));
    // The clip has been cut to the view's own rectangle. Where they do not meet, the size becomes
    // 0 and nothing is drawn; a negative size would be a GL error. The box stays in force for the
    // rest of this camera's pass.
    glScissor(cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0));
    glEnable(GL_SCISSOR_TEST);
    if (colourInClip) glClear(GL_COLOR_BUFFER_BIT);
  }
}

void GLRenderer::Impl::BeginMeshes(const RenderSystem::View& v) {
  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1, the very value a clear leaves, so a strict less-than test would
  // reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Faces turn clockwise on screen: the world is left-handed and the view flips Z.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(meshProg);
  glActiveTexture(GL_TEXTURE0);
  // GLM stores matrices column by column as GL expects, hence no transposing.
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
  const RenderSettings& look = RenderSettings::Current();
  Vec3 sun = RenderSettings::EffectiveSunDirection(), sunColor = RenderSettings::EffectiveSunColor();
  glUniform3fv(u.sunDir, 1, &sun[0]);
  glUniform3fv(u.sunColor, 1, &sunColor[0]);
  glUniform3fv(u.ambient, 1, &look.ambientLight[0]);
  glUniform3fv(u.camPos, 1, &v.position[0]);
  // The numbers are those the mesh vertex shader tests for; any value other than 0, 1 and 2 means
  // squared exponential there.
  int fogMode = !look.fog                               ? 0
                : look.fogMode == FogMode::Linear      ? 1
                : look.fogMode == FogMode::Exponential ? 2
                                                       : 3;
  glUniform1i(u.fogMode, fogMode);
  glUniform3f(u.fogParams, look.fogStartDistance, look.fogEndDistance, look.fogDensity);
  glUniform3fv(u.fogColor, 1, &look.fogColor[0]);
  // The draw distance fades things into the fog colour only when it ends before the camera's far
  // plane. Two zeros switch the fade off, because the shader asks for an end above 0.
  const float reach = RenderQuality::Current().drawDistance;
  if (reach > 0 && reach < v.camera->farClipPlane)
    glUniform2f(u.fade, RenderQuality::FadeStart(reach), reach);
  else
    glUniform2f(u.fade, 0.f, 0.f);
}

void GLRenderer::Impl::SortVisible(const RenderSystem::View& v, const std::vector<const RenderSystem::Item*>& visible,
                                   std::vector<Drawable>& opaque, std::vector<Drawable>& blended) {
  // The batches are shared by all cameras, but each camera sees its own set of members.
  for (auto& b : batches) b.members.clear();
  for (const RenderSystem::Item* it : visible) {
    MeshRenderer* r = it->renderer;
    const MeshRenderer::StaticSlot& s = r->staticSlot;
    const Material* mat = r->material ? r->material.get() : defaultMaterial.get();
    // Everything visible goes one of three ways: ranges of a batch, single opaque meshes, or
    // blended ones. The slot is trusted only if it belongs to the present generation and the
    // renderer has not moved.
    if (r->isStatic && !s.moved && s.generation == generation && s.batch >= 0 && size_t(s.batch) < batches.size()) {
      // Near first, so the depth test spares the pixels behind; huge things (the ground) count
      // by their far side and come late.
      float key = glm::length(it->bounds.center() - v.position) + glm::length(it->bounds.extents());
      batches[size_t(s.batch)].members.push_back({key, s.firstIndex, s.indexCount});
      continue;
    }
    MeshEntry* me = MeshFor(r->mesh);
    if (!me) continue;
    Drawable d{me, mat, it, 0.f};
    if (mat->transparent) {
      d.distance = glm::length(it->bounds.center() - v.position);
      blended.push_back(d);
    } else {
      opaque.push_back(d);
    }
  }
}

// One draw per run of the same mesh, texture and lighting mode.
void GLRenderer::Impl::DrawInstanced(std::vector<Drawable>& list, bool sortByKey) {
  // With sortByKey the list is grouped so that equal neighbours share a draw. Without it the given
  // order is kept and each entry is drawn alone, as blending needs.
  if (list.empty()) return;
  if (sortByKey)
    std::sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) {
      const void* ta = a.material->texture.get();
      const void* tb = b.material->texture.get();
      // Comparing addresses gives no meaningful order, but it puts equal meshes and textures side
      // by side, which is all the runs need.
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (ta != tb) return ta < tb;
      return a.material->unlit < b.material->unlit;
    });
  instances.clear();
  for (const Drawable& d : list) instances.push_back({d.item->matrix, d.material->color});
  // All instances go up once, in the order of the sorted list, so a run is a contiguous piece of
  // the buffer.
  Upload(instanceVbo, instances.data(), instances.size() * sizeof(Instance));
  size_t i = 0;
  while (i < list.size()) {
    size_t j = i + 1;
    if (sortByKey)
      while (j < list.size() && list[j].mesh == list[i].mesh && list[j].material->texture == list[i].material->texture &&
             list[j].material->unlit == list[i].material->unlit)
        ++j;
    glBindVertexArray(list[i].mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // An instance takes 80 bytes, so a run starting at entry 3 reads from byte 240. Moving the
    // pointers does the work of a base instance, which OpenGL 3.3 lacks.
    size_t base = i * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + sizeof(Vec4) * c));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    // The first entry speaks for the run: texture and lighting mode are equal throughout, and the
    // colour comes from each instance.
    SetMaterial(*list[i].material);
    glDrawElementsInstanced(GL_TRIANGLES, list[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
    ++drawCalls;
    triangles += long(list[i].mesh->indexCount / 3) * long(j - i);
    i = j;
  }
}

// The merged statics, batch by batch from the one with the nearest member.
void GLRenderer::Impl::DrawStaticBatches() {
  std::vector<StaticBatch*> order;
  for (auto& b : batches) {
    // A batch with nothing in view is left out, so taking the front member below is valid.
    if (b.members.empty()) continue;
    std::sort(b.members.begin(), b.members.end(), [](auto& x, auto& y) { return x.key < y.key; });
    order.push_back(&b);
  }
  std::sort(order.begin(), order.end(), [](auto* x, auto* y) { return x->members.front().key < y->members.front().key; });
  for (StaticBatch* b : order) {
    b->counts.clear();
    b->offsets.clear();
    for (auto& m : b->members) {
      b->counts.push_back(GLsizei(m.count));
      // Indices are 4 bytes each, so a range starting at index 300 begins at byte 1200.
      b->offsets.push_back(reinterpret_cast<const void*>(uintptr_t(m.first) * 4));
      triangles += m.count / 3;
    }
    glBindVertexArray(b->vao);
    GLuint tex = b->texture ? TextureFor(b->texture) : 0;
    glUniform1i(u.useTex, tex ? 1 : 0);
    glUniform1i(u.unlit, b->unlit ? 1 : 0);
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    SetConstantInstance(Vec4(1.f));
    // Draws all visible ranges in one call, near ones first, and leaves out the culled members
    // without touching the buffers.
    glMultiDrawElements(GL_TRIANGLES, b->counts.data(), GL_UNSIGNED_INT, b->offsets.data(), GLsizei(b->counts.size()));
    ++drawCalls;
  }
}

void GLRenderer::Impl::DrawSky(const RenderSystem::View& v) {
  glDepthMask(GL_FALSE);
  // The single big triangle turns counter-clockwise, while front faces were set to clockwise, so
  // culling would drop it.
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProg);
  // Takes the corners of the screen back to world space, where the shader gets its view
  // directions.
  Mat4 inv = glm::inverse(v.viewProj);
  glUniformMatrix4fv(skyInv, 1, GL_FALSE, &inv[0][0]);
  const RenderSettings& look = RenderSettings::Current();
  glUniform3fv(skySky, 1, &look.skyColor[0]);
  glUniform3fv(skyHorizon, 1, &look.horizonColor[0]);
  glUniform3fv(skyGround, 1, &look.groundColor[0]);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
  // The blended meshes and particles that follow set uniforms of the mesh program, so it is made
  // current again.
  glUseProgram(meshProg);
  glEnable(GL_CULL_FACE);
}

// Transparent meshes, far to near.
void GLRenderer::Impl::DrawBlended(std::vector<Drawable>& blended) {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Farthest first, so each surface is blended over what lies behind it. The distance is measured
  // to the centre of the bounds.
  std::sort(blended.begin(), blended.end(), [](const Drawable& a, const Drawable& b) { return a.distance > b.distance; });
  glUseProgram(meshProg);
  DrawInstanced(blended, false);
}

// Particles face the camera; blended ones first, then the additive glow.
void GLRenderer::Impl::DrawParticles(const RenderSystem::View& v, const std::vector<ParticleSystem*>& particles) {
  // The quads are built from the camera's right and up axes and must show whichever way their
  // corners turn.
  glDisable(GL_CULL_FACE);
  Vec3 right = v.camera->transform().right(), up = v.camera->transform().up();
  Vec3 toCam = -v.forward;
  for (int pass = 0; pass < 2; ++pass) {
    // The blend function holds for a whole draw, so the systems are split by it: each pass gathers
    // all matching particles into the stream and draws them once.
    bool additive = pass == 1;
    for (ParticleSystem* ps : particles) {
      if ((ps->blend == ParticleBlend::Additive) != additive) continue;
      for (const Particle& p : ps->particles()) {
        Vec3 c = ps->WorldPosition(p);
        float h = ps->CurrentSize(p) * 0.5f;
        float a = p.rotation * kDeg2Rad;
        // Turns the camera's axes by the particle's own rotation and scales them to half its size,
        // so the corners are the centre plus or minus both.
        Vec3 ru = (right * std::cos(a) + up * std::sin(a)) * h;
        Vec3 rv = (up * std::cos(a) - right * std::sin(a)) * h;
        Vec4 col = ps->CurrentColor(p);
        Vertex3D q[4] = {MakeVertex(c - ru - rv, toCam, {0, 0}, col), MakeVertex(c + ru - rv, toCam, {1, 0}, col),
                         MakeVertex(c + ru + rv, toCam, {1, 1}, col), MakeVertex(c - ru + rv, toCam, {0, 1}, col)};
        stream.insert(stream.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
      }
    }
    DrawStream(disc, additive);
  }
}

void GLRenderer::DrawCamera(const View& v, const std::vector<const Item*>& visible,
                            const std::vector<ParticleSystem*>& particles) {
  Impl& I = *impl_;
  // The first camera triggers the shader build here; if that fails, the frame goes on without 3D.
  if (!ok() || !I.SceneShaders()) return;
  I.ClearView(v, origin_.x, origin_.y, Vec2(float(drawable_.x), float(drawable_.y)), screen_.y);
  I.BeginMeshes(v);
  std::vector<Impl::Drawable> opaque, blended;
  I.SortVisible(v, visible, opaque, blended);
  // Small moving things first: they are often in front of the scenery.
  I.DrawInstanced(opaque, true);
  I.DrawStaticBatches();
  // After the opaque things, so covered pixels are skipped, and before the blended ones, which
  // must have the sky behind them.
  if (v.camera->clearFlags == CameraClearFlags::Skybox) I.DrawSky(v);
  // What follows is blended and writes no depth.
  glEnable(GL_BLEND);
  // Blended surfaces are still hidden by nearer opaque ones, but do not hide each other.
  glDepthMask(GL_FALSE);
  I.DrawBlended(blended);
  if (!particles.empty()) I.DrawParticles(v, particles);
  // Depth writing has to be on again, or the next camera's depth clear would do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void GLRenderer::Draw2D(const std::vector<Submission2D>& subs) {
  Impl& I = *impl_;
  if (!ok()) return;
  // Has to come first: it leaves the window's framebuffer bound, so the layers are drawn sharp and
  // on top of the stretched view.
  ResolveScene();
  GLsizei W = GLsizei(screen_.x), H = GLsizei(screen_.y);
  // The last camera may have left a smaller viewport, or that of the scaled target.
  glViewport(origin_.x, origin_.y, W, H);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  if (!subs.empty()) {
    I.verts2D.clear();
    // All submissions share one upload; first then walks through the joined vertices draw by draw.
    for (auto& s : subs) I.verts2D.insert(I.verts2D.end(), s.vertices.begin(), s.vertices.end());
    glUseProgram(I.prog2D);
    glUniform2f(I.u2DScreen, screen_.x, screen_.y);
    glBindVertexArray(I.vao2D);
    I.Upload(I.vbo2D, I.verts2D.data(), I.verts2D.size() * sizeof(Vertex2D));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    size_t first = 0;
    for (size_t i = 0; i < subs.size();) {
      // Consecutive submissions with the same texture and clipping are one draw.
      size_t j = i, count = 0;
      // Only neighbours are joined, never equal submissions further apart, so the order of the
      // layers on screen is kept.
      while (j < subs.size() && subs[j].texture == subs[i].texture && subs[j].clip.x == subs[i].clip.x &&
             subs[j].clip.y == subs[i].clip.y && subs[j].clip.w == subs[i].clip.w && subs[j].clip.h == subs[i].clip.h) {
        count += subs[j].vertices.size();
        ++j;
      }
      const ScissorRect& c = subs[i].clip;
      if (c.w > 0 && c.h > 0) {
        glEnable(GL_SCISSOR_TEST);
        // The clip counts from the top and GL from the bottom: y 100 and height 50 on 720 rows
        // start at row 570, plus the letterbox offset.
        glScissor(origin_.x + c.x, origin_.y + H - (c.y + c.h), c.w, c.h);
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, subs[i].texture ? subs[i].texture.id : I.white);
      glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
      ++I.drawCalls;
      I.triangles += long(count / 3);
      first += count;
      i = j;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GLRenderer::EndFrame() {
  Impl& I = *impl_;
  stats_.drawCalls = I.drawCalls;
  stats_.triangles = int(I.triangles);
  if (!ok()) return;
  // The count was raised in BeginFrame, so this runs on frames 1, 121, 241 and so on. GL keeps an
  // error until it is asked, so one from the frames between is still reported.
  if (I.frames % 120 == 1) {
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) Log::Error("OpenGL error " + std::to_string(e) + " while drawing");
  }
  ResolveScene();  // when Draw2D did not run
  if (options_.swapEachFrame && !suppressSwap_) {
    window_.Swap();
    // One frame's cost, from its start to the picture shown (a screenshot's second drawing is not one).
    if (I.timing) {
      // The time runs until Swap returns, so any waiting inside Swap is part of the cost.
      const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - I.frameStart).count();
      workTimes_.Add(cost);
      // The scale this leads to is picked up by ChooseScale in the next BeginFrame.
      I.keeper.Add(cost);
      // Nothing more is timed until OnFrameBegin starts the clock again.
      I.timing = false;
    }
  }
}

// ---------------------------------------------------------------- screenshots

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!ok()) return false;
  // The whole window, letterbox bars included.
  width = drawable_.x;
  height = drawable_.y;
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  glFinish();
  // The finished picture is in the back buffer only until the swap, after which its contents are
  // undefined.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom to top.
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  // Blending leaves arbitrary alpha in the framebuffer, which would make parts of a saved picture
  // see-through.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool GLRenderer::Screenshot(const std::string& path, std::string* error) {
  // Logs the reason, hands it to the caller if asked for, and gives the false to return.
  auto fail = [&](const std::string& why) {
    Log::Error(why);
    if (error) *error = why;
    return false;
  };
  if (!ok()) return fail("screenshot needs a working window and renderer");
  if (path.empty()) return fail("screenshot needs a file name");
  // The frame is drawn once more without swapping, so the picture is still in the back buffer for
  // ReadPixels and the window keeps showing the earlier one.
  suppressSwap_ = true;
  RenderFrame();
  suppressSwap_ = false;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h) || w <= 0 || h <= 0) return fail("screenshot: the frame could not be read back");
  if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) return fail("screenshot: cannot write " + path);
  Log::Info("screenshot " + std::to_string(w) + "x" + std::to_string(h) + " written to " + path);
  return true;
}

}  // namespace eng
