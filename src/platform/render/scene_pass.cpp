#include "platform/render/internal/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/app/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/internal/shaders.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/point_light.h"
#include "platform/render/scene_lighting.h"
#include "platform/ui/text_mesh.h"

namespace engine {
namespace {

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Planes of a view-projection matrix (Gribb and Hartmann), normalised, pointing inward.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  std::array<Vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& v : p) v /= glm::length(Vec3(v));
  return p;
}

bool sphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

// How authored light values turn into linear light. The scene is exposed at kExposure (times
// the scene's own exposure) before the filmic curve, which leaves a sunlit mid-grey about where
// it was authored; the sun and the ambient are scaled so that a sunlit surface reads close to
// its colour, a shaded one keeps its colour visible, and the sky and fog (scaled alike, so they
// meet at the horizon) come out near their authored colours.
constexpr float kExposure = 0.6f;
constexpr float kSunGain = 2.0f;
constexpr float kAmbientGain = 2.5f;
constexpr float kSkyGain = 1.45f;
// Meshes flatter than this (in the world's up axis of the mesh) cast no shadow.
constexpr float kFlatMetres = 0.12f;
// From these distances to the camera, curved shapes are drawn from their coarser build
// (MeshDetail::Far): a pole or a ball there is a few pixels across, and the software
// rasteriser pays for every triangle, seen or not. Rounded edges go to a single arc step
// further out, where the edge radius is under two pixels.
constexpr float kFarCurvedMetres = 35;
constexpr float kFarRoundedBoxMetres = 50;

// Colours are authored as they look on screen; lighting needs them in linear light. The
// screen encoding is gamma 2 (see kColourPipeline), so decoding is the square.
float toLinear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c * c;
}
Vec3 toLinear(const Vec3& c) { return {toLinear(c.x), toLinear(c.y), toLinear(c.z)}; }
// Emission and light colours may go above 1 (a bright lamp): keep the excess as a factor.
Vec3 toLinearUnbounded(const Vec3& c) {
  const float peak = std::max({c.x, c.y, c.z, 1.0f});
  return toLinear(c / peak) * peak;
}

// The shader's filmic curve and encoding, on the CPU, for colours mixed after it (world text fog).
Vec3 toScreen(Vec3 linear, float exposure) {
  const Vec3 x = linear * exposure;
  const Vec3 m = glm::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), Vec3(0), Vec3(1));
  return glm::sqrt(m);
}

}  // namespace

CameraView CameraView::make(const Vec3& position, const Quat& rotation, float fovYDegrees, float aspect,
                            float nearClip, float farClip) {
  CameraView v;
  v.position = position;
  v.fovYDegrees = fovYDegrees;
  v.aspect = aspect;
  v.nearClip = nearClip;
  v.farClip = farClip;
  const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(glm::normalize(rotation));
  // The world is +z forward; GL's eye space looks down -z, so the camera's z is flipped.
  v.view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
  v.projection = glm::perspective(glm::radians(std::clamp(fovYDegrees, 1.0f, 179.0f)), std::max(aspect, 1e-3f),
                                  std::max(nearClip, 1e-3f), std::max(farClip, nearClip + 1e-2f));
  v.viewProjection = v.projection * v.view;
  v.forward = glm::normalize(rotation) * Vec3(0, 0, 1);
  return v;
}

void FrameHash::add(const void* data, size_t bytes) {
  // FNV-1a, eight bytes at a time where it can.
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = value;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  value = h;
}

void FrameScene::gather(Engine& engine) {
  meshes.clear();
  texts.clear();
  cameras.clear();
  lamps.clear();
  lighting = nullptr;
  sun = nullptr;
  for (GameObject* o : engine.allSceneObjects(false)) {
    for (const auto& c : o->components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || !b->enabled()) continue;
      if (auto* m = dynamic_cast<MeshRenderer*>(b)) {
        meshes.push_back(m);
      } else if (auto* t = dynamic_cast<TextMesh*>(b)) {
        texts.push_back(t);
      } else if (auto* cam = dynamic_cast<Camera*>(b)) {
        cameras.push_back(cam);
      } else if (auto* lamp = dynamic_cast<PointLight*>(b)) {
        lamps.push_back(lamp);
      } else if (auto* l = dynamic_cast<SceneLighting*>(b)) {
        if (!lighting) lighting = l;
      } else if (auto* s = dynamic_cast<Light*>(b)) {
        if (!sun) sun = s;
      }
    }
  }
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

SceneEnvironment SceneEnvironment::from(const FrameScene& scene) {
  SceneEnvironment env;
  if (const SceneLighting* s = scene.lighting) {
    env.sky = true;
    env.skyTop = rgb(s->skyTop);
    env.skyHorizon = rgb(s->skyHorizon);
    env.ambientSky = rgb(s->ambientSky);
    env.ambientGround = rgb(s->ambientGround);
    env.fog = s->fog && s->fogEndMetres > s->fogStartMetres;
    env.fogColor = rgb(s->fogColor);
    env.fogStart = s->fogStartMetres;
    env.fogEnd = s->fogEndMetres;
    env.exposure = std::isfinite(s->exposure) ? std::clamp(s->exposure, 0.0f, 16.0f) : 1.0f;
  }
  if (const Light* l = scene.sun) {
    env.towardSun = -glm::normalize(l->transform().forward());
    env.sunColor = rgb(l->color()) * l->intensity();
    env.sunShadows = l->shadows();
  } else {
    env.towardSun = glm::normalize(env.towardSun);
  }
  env.lamps.assign(scene.lamps.begin(), scene.lamps.end());
  return env;
}

void SceneEnvironment::hash(FrameHash& h) const {
  const float f[] = {skyTop.x, skyTop.y, skyTop.z, skyHorizon.x, skyHorizon.y, skyHorizon.z, ambientSky.x,
                     ambientSky.y, ambientSky.z, ambientGround.x, ambientGround.y, ambientGround.z, fogColor.x,
                     fogColor.y, fogColor.z, fogStart, fogEnd, towardSun.x, towardSun.y, towardSun.z, sunColor.x,
                     sunColor.y, sunColor.z, exposure};
  h.add(f, sizeof f);
  const int flags = (sky ? 1 : 0) | (fog ? 2 : 0) | (sunShadows ? 4 : 0);
  h.addValue(flags);
  for (const PointLight* l : lamps) {
    const Mat4 m = l->transform().localToWorld();
    h.add(&m, sizeof m);
    const float p[] = {l->color.r, l->color.g, l->color.b, l->intensity, l->rangeMetres, l->spotAngleDegrees,
                       l->spotSoftness};
    h.add(p, sizeof p);
  }
}

ScenePass::ScenePass() = default;

ScenePass::~ScenePass() {
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  glDeleteBuffers(3, instanceBuffers_);
  uniforms_.clear();
  glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  for (GLuint p : {shadowProgram_, skyProgram_})
    if (p) glDeleteProgram(p);
  for (auto& [key, p] : meshPrograms_)
    if (p) glDeleteProgram(p);
}

bool ScenePass::init(std::string* error) {
  meshProgram_ = programFor(0, false, error);
  if (!meshProgram_) return false;
  shadowProgram_ = gl::buildProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
  if (!shadowProgram_) return false;
  skyProgram_ = gl::buildProgram("sky", shaders::skyVertexSource().c_str(), shaders::kSkyFragment, error, nullptr,
                                 shaders::skyDefines().c_str());
  if (!skyProgram_) return false;
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(3, instanceBuffers_);
  ensureShadowMap(1);
  return true;
}

GLuint ScenePass::programFor(int shadowTaps, bool lamps, std::string* error) {
  const int key = shadowTaps * 2 + (lamps ? 1 : 0);
  if (auto it = meshPrograms_.find(key); it != meshPrograms_.end()) return it->second;
  const std::string defines =
      "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n#define LAMPS " + (lamps ? "1" : "0") + "\n";
  std::string why;
  const GLuint p = gl::buildProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment, &why,
                                    shaders::kColourPipeline, defines.c_str());
  if (!p) {
    if (error) *error = why;
    // The plain variant always built at start: draw with it rather than not at all.
    Log::error("mesh shader variant (" + std::to_string(shadowTaps) + " shadow taps" + (lamps ? ", lamps" : "") +
               ") failed: " + why);
    if (meshProgram_) meshPrograms_[key] = meshProgram_;
    return meshProgram_;
  }
  meshPrograms_[key] = p;
  if (shadowTaps >= 8) {
    // Sixteen taps spread over a unit disc (a Poisson-like set: no two close together); the
    // first eight alone cover it evenly too.
    static constexpr float kDisk[32] = {
        // four round the disc (they decide whether a pixel is near an edge), four more that
        // make an even eight, then eight that fill in
        -0.613f, 0.617f,  0.645f,  0.493f,  -0.705f, -0.668f, 0.720f,  -0.647f,   //
        0.977f,  -0.108f, -0.817f, -0.271f, 0.140f,  0.935f,  -0.215f, -0.993f,   //
        0.170f,  -0.040f, -0.299f, 0.791f,  0.344f,  -0.944f, -0.651f, 0.718f,    //
        0.421f,  0.027f,  0.063f,  -0.233f, -0.382f, -0.296f, -0.080f, 0.417f};
    glUseProgram(p);
    glUniform2fv(uniform(p, "uShadowDisk"), 16, kDisk);
  }
  return p;
}

GLint ScenePass::uniform(GLuint program, const char* name) {
  auto& names = uniforms_[program];
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name, glGetUniformLocation(program, name)).first;
  return it->second;
}

const ScenePass::GpuMesh& ScenePass::meshFor(const MeshShape& shape, MeshDetail detail) {
  MeshShapeKey key = MeshShapeKey::of(shape);
  if (detail == MeshDetail::Far) key.kind |= 0x100;  // kept apart from the full build
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
  // Rounded boxes all share a template per arc-step count (collect() passes the count as the
  // roundness); the other shapes are unit meshes.
  const MeshData data = shape.kind == MeshKind::RoundedBox ? buildRoundedBoxTemplate(static_cast<int>(shape.roundness))
                                                           : buildMesh(shape, detail);
  GpuMesh m;
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, accent)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  for (GLuint a = 3; a <= 13; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return meshes_.emplace(key, m).first->second;
}

void ScenePass::collect(const FrameScene& scene) {
  items_.clear();
  for (MeshRenderer* r : scene.meshes) {
    const MeshShape& shape = r->shape();
    if (shape.size.x <= 0 && shape.size.y <= 0 && shape.size.z <= 0) continue;
    if (r->material().color.a <= 0.001f) continue;
    // Every shape is one shared mesh stretched per instance, so a level's many boxes, kerbs
    // and walls of different sizes still make one draw per kind: most shapes scale linearly
    // (a unit mesh and the model matrix); rounded boxes keep their edge radius through the
    // shader's template (see buildRoundedBoxTemplate); custom meshes scale as they were built.
    const Vec3 size = glm::max(shape.size, Vec3(0));
    MeshShape canonical{shape.kind, Vec3(1), 0};
    Vec3 stretch = glm::max(size, Vec3(1e-4f));
    Vec3 extent = size;  // of the drawn mesh before the object's transform
    Vec3 centre(0);
    Vec4 params(1, 1, 1, 0);
    if (shape.kind == MeshKind::Plane) stretch.y = 1;
    if (shape.kind == MeshKind::Cone) canonical.roundness = shape.roundness;
    if (shape.kind == MeshKind::RoundedBox) {
      const Vec3 half = size * 0.5f;
      const float radius = std::clamp(shape.roundness, 0.0f, std::min({half.x, half.y, half.z}));
      canonical = {MeshKind::RoundedBox, Vec3(0), static_cast<float>(roundedArcSteps(radius))};
      stretch = Vec3(1);
      params = Vec4(half - Vec3(radius), radius);
    }
    if (shape.kind == MeshKind::Custom) {
      const MeshData* data = customMesh(shape.customMesh);
      if (!data) continue;
      canonical = MeshShape::custom(shape.customMesh);
      extent = (data->boundsMax - data->boundsMin) * size;
      centre = (data->boundsMax + data->boundsMin) * 0.5f * size;
    }
    Item it;
    it.mesh = &meshFor(canonical);
    it.farMesh = nullptr;
    it.farFromSq = 0;
    if (shape.kind == MeshKind::Custom) {
      const CustomMeshFarVersion far = customMeshFarVersion(shape.customMesh);
      if (far.id && customMesh(far.id)) {
        it.farMesh = &meshFor(MeshShape::custom(far.id));
        it.farFromSq = far.fromMetres * far.fromMetres;
      }
    } else if (shape.kind == MeshKind::RoundedBox && canonical.roundness > 1) {
      it.farMesh = &meshFor({MeshKind::RoundedBox, Vec3(0), 1});
      it.farFromSq = kFarRoundedBoxMetres * kFarRoundedBoxMetres;
    } else if (shape.kind == MeshKind::Cylinder || shape.kind == MeshKind::Cone || shape.kind == MeshKind::Sphere ||
               shape.kind == MeshKind::Wheel) {
      it.farMesh = &meshFor(canonical, MeshDetail::Far);
      it.farFromSq = kFarCurvedMetres * kFarCurvedMetres;
    }
    it.model = r->transform().localToWorld();
    if (r->offset() != Vec3(0)) it.model = glm::translate(it.model, r->offset());
    const Vec3 axes(glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2])));
    it.centreWorld = Vec3(it.model * Vec4(centre, 1));
    if (stretch != Vec3(1)) it.model = glm::scale(it.model, stretch);
    it.shape = params;
    it.material = r->material();
    it.radiusWorld = glm::length(extent * axes * 0.5f);
    // Flat things (ground planes, painted lines, a lot's surface) would only shade what lies
    // under them: they are left out of the shadow map, where they would fill whole cascades.
    // The height of the mesh's box in the world: each local axis's share of the vertical.
    const Mat4 placed = glm::scale(it.model, Vec3(1) / stretch);
    const Vec3 ext(extent.x, shape.kind == MeshKind::Plane ? 0.0f : extent.y, extent.z);
    const float heightWorld = std::abs(placed[0].y) * ext.x + std::abs(placed[1].y) * ext.y + std::abs(placed[2].y) * ext.z;
    it.castShadows = r->castShadows() && !it.material.transparent() && heightWorld > kFlatMetres;
    it.layers = r->layers();
    items_.push_back(it);
  }
}

const ScenePass::GpuMesh* ScenePass::meshSeenFrom(const Item& it, const Vec3& eye) {
  if (!it.farMesh) return it.mesh;
  const Vec3 d = it.centreWorld - eye;
  return glm::dot(d, d) >= it.farFromSq ? it.farMesh : it.mesh;
}

void ScenePass::buildBatches(const std::vector<Drawn>& list, std::vector<Batch>& batches, bool append) {
  if (!append) scratch_.clear();
  const size_t firstBatch = batches.size();
  for (const Drawn& d : list) {
    if (batches.size() == firstBatch || batches.back().mesh != d.mesh)
      batches.push_back({d.mesh, static_cast<GLsizei>(scratch_.size()), 0});
    scratch_.emplace_back();
    fill(scratch_.back(), *d.item);
    batches.back().count++;
  }
}

void ScenePass::hash(FrameHash& h) const {
  for (const Item& it : items_) {
    h.addValue(it.mesh);
    h.add(glm::value_ptr(it.model), sizeof(float) * 16);
    h.add(glm::value_ptr(it.shape), sizeof(float) * 4);
    const Material& m = it.material;
    const float f[] = {m.color.r,      m.color.g,      m.color.b,    m.color.a,    m.accentColor.r,
                       m.accentColor.g, m.accentColor.b, m.smoothness, m.emission.r, m.emission.g,
                       m.emission.b, m.grain};
    h.add(f, sizeof f);
    h.addValue(it.castShadows);
    h.addValue(it.layers);
  }
}

bool ScenePass::placementChanges(std::vector<Vec4>& moved, bool& movedCaster) {
  moved.clear();
  movedCaster = false;
  bool same = items_.size() == lastItems_.size();
  for (size_t i = 0; same && i < items_.size(); ++i) {
    const Item &a = items_[i], &b = lastItems_[i];
    same = a.mesh == b.mesh && a.farMesh == b.farMesh && a.shape == b.shape && a.castShadows == b.castShadows &&
           a.material == b.material;
    if (same && a.model != b.model) {
      moved.push_back(Vec4(b.centreWorld, b.radiusWorld));
      moved.push_back(Vec4(a.centreWorld, a.radiusWorld));
      movedCaster = movedCaster || a.castShadows;
    }
  }
  lastItems_ = items_;
  return same;
}

float ScenePass::lowestCentre() const {
  float y = 0;
  for (size_t i = 0; i < items_.size(); ++i) y = i == 0 ? items_[i].centreWorld.y : std::min(y, items_[i].centreWorld.y);
  return y;
}

void ScenePass::fill(Instance& out, const Item& item) {
  std::memcpy(out.model, glm::value_ptr(item.model), sizeof out.model);
  const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
  std::memcpy(out.normal, glm::value_ptr(n), sizeof out.normal);
  const Material& m = item.material;
  const Vec3 color = toLinear(Vec3(m.color.r, m.color.g, m.color.b));
  const Vec3 accent = toLinear(Vec3(m.accentColor.r, m.accentColor.g, m.accentColor.b));
  const Vec3 glow = toLinearUnbounded(glm::max(Vec3(m.emission.r, m.emission.g, m.emission.b), Vec3(0)));
  const float c[4] = {color.x, color.y, color.z, m.color.a};
  const float a[4] = {accent.x, accent.y, accent.z, std::clamp(m.grain, 0.0f, 1.0f)};
  const float e[4] = {glow.x, glow.y, glow.z, std::clamp(m.smoothness, 0.0f, 1.0f)};
  std::memcpy(out.color, c, sizeof c);
  std::memcpy(out.accent, a, sizeof a);
  std::memcpy(out.emission, e, sizeof e);
  std::memcpy(out.shape, glm::value_ptr(item.shape), sizeof out.shape);
}

void ScenePass::ensureShadowMap(int size) {
  if (size == shadowSize_) return;
  shadowMapKept_ = false;
  if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // Two cascades side by side. Sixteen bits of depth are steps of a few millimetres over a
  // cascade's depth range, well under the bias against self-shadowing, and half the memory a
  // frame clears, writes and reads of a 24-bit map.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 2 * size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  // Linear filtering of a depth-compare texture blends the four nearest comparisons: every
  // tap gets a softened edge instead of a stair step, for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

void ScenePass::uploadAndDraw(GLuint instanceBuffer, const std::vector<Instance>& instances,
                              const std::vector<Batch>& batches, bool depthOnly, gl::DrawCounter& counter) {
  if (instances.empty()) return;
  upload(instanceBuffer, instances);
  drawBatches(instanceBuffer, batches.begin(), batches.end(), depthOnly, counter);
}

void ScenePass::upload(GLuint instanceBuffer, const std::vector<Instance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
               GL_STREAM_DRAW);
}

void ScenePass::drawBatches(GLuint instanceBuffer, std::vector<Batch>::const_iterator begin,
                            std::vector<Batch>::const_iterator end, bool depthOnly, gl::DrawCounter& counter) {
  for (auto it = begin; it != end; ++it) {
    const Batch& b = *it;
    glBindVertexArray(b.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = static_cast<size_t>(b.first) * sizeof(Instance);
    auto ptr = [&](GLuint loc, int comps, size_t offset) {
      glVertexAttribPointer(loc, comps, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offset));
    };
    for (int c = 0; c < 4; ++c) ptr(3 + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
    ptr(13, 4, offsetof(Instance, shape));
    if (!depthOnly) {
      for (int c = 0; c < 3; ++c) ptr(7 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
      ptr(10, 4, offsetof(Instance, color));
      ptr(11, 4, offsetof(Instance, accent));
      ptr(12, 4, offsetof(Instance, emission));
    } else {
      // The depth program reads only the model matrix; the other instance arrays still need a
      // valid pointer into a big enough buffer.
      for (GLuint loc = 7; loc <= 12; ++loc) ptr(loc, 3, 0);
    }
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    counter.drawCalls++;
    counter.instances += b.count;
    counter.triangles += static_cast<long long>(b.mesh->indexCount / 3) * b.count;
  }
  glBindVertexArray(0);
}

ScenePass::Cascade ScenePass::fitCascade(const CameraView& camera, float nearDist, float farDist,
                                         const SceneEnvironment& env, int index) const {
  // The slice of the camera's view between the two distances, wrapped in a sphere so the
  // cascade's size does not change as the camera turns (which would make shadow edges crawl).
  const Mat4 sliceProj = glm::perspective(glm::radians(camera.fovYDegrees), camera.aspect, nearDist, farDist);
  const Mat4 inv = glm::inverse(sliceProj * camera.view);
  std::array<Vec3, 8> corners;
  Vec3 centre(0);
  for (int i = 0; i < 8; ++i) {
    Vec4 p = inv * Vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
    corners[i] = Vec3(p) / p.w;
    centre += corners[i] / 8.0f;
  }
  float radius = 0;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
  radius = std::ceil(radius * 4) / 4;

  const Vec3 dir = -env.towardSun;
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float backMetres = 150;  // casters this far towards the sun still reach the slice
  Mat4 lightView = glm::lookAt(centre - dir * (radius + backMetres), centre, up);
  // Move the centre in whole texels so that a moving camera does not make shadow edges shimmer.
  const float texel = 2 * radius / static_cast<float>(shadowSize_);
  const Vec4 origin = lightView * Vec4(centre, 1);
  const Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
  lightView = glm::translate(Mat4(1), Vec3(snapped - Vec2(origin), 0)) * lightView;
  Cascade c;
  c.depthRange = 2 * radius + backMetres;
  c.lightViewProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, c.depthRange) * lightView;
  // Clip space to this cascade's half of the map: x into [index / 2, (index + 1) / 2].
  const Mat4 toHalf = glm::translate(Mat4(1), Vec3(0.25f + 0.5f * static_cast<float>(index), 0.5f, 0.5f)) *
                      glm::scale(Mat4(1), Vec3(0.25f, 0.5f, 0.5f));
  c.toAtlas = toHalf * c.lightViewProj;
  c.texelMetres = texel;
  return c;
}

void ScenePass::drawShadowMap(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& q,
                              gl::DrawCounter& counter, const std::vector<Vec4>* moved) {
  shadowsDrawn_ = false;
  // A picture without sun shadows (a mirror) leaves the map as the last camera drew it.
  if (!camera.shadows) return;
  if (q.shadowMapSize <= 0 || !env.sunShadows || q.shadowDistanceMetres <= 0) {
    shadowMapKept_ = false;
    return;
  }
  ensureShadowMap(q.shadowMapSize);

  // The near cascade covers the first stretch of the view, where a chase camera sees the
  // vehicle and its shadow up close; the far one the rest of the shadowed distance.
  shadowDistance_ = std::min(camera.farClip, camera.nearClip + q.shadowDistanceMetres);
  cascadeSplit_ = std::clamp(camera.nearClip + 0.22f * q.shadowDistanceMetres, camera.nearClip + 1.0f,
                             shadowDistance_ * 0.5f);
  // The cascades overlap a little so the near one's edge is not a seam.
  cascades_[0] = fitCascade(camera, camera.nearClip, cascadeSplit_ * 1.05f, env, 0);
  cascades_[1] = fitCascade(camera, cascadeSplit_ * 0.95f, shadowDistance_, env, 1);

  // Where only some meshes moved and the map holds the same cascades, only the texels their
  // spheres (where they were and are) cover are cleared and drawn again.
  const bool inPart = moved && shadowMapKept_ && keptCascades_[0] == cascades_[0].lightViewProj &&
                      keptCascades_[1] == cascades_[1].lightViewProj && keptMask_ == camera.cullingMask;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, 2 * shadowSize_, shadowSize_);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_SCISSOR_TEST);
  if (!inPart) glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadowProgram_);

  const Vec3 dir = -env.towardSun;
  for (int ci = 0; ci < 2; ++ci) {
    const Cascade& cas = cascades_[ci];
    const float sliceNear = ci == 0 ? camera.nearClip : cascadeSplit_ * 0.95f;
    const float sliceFar = ci == 0 ? cascadeSplit_ * 1.05f : shadowDistance_;
    const Mat4 sliceProj = glm::perspective(glm::radians(camera.fovYDegrees), camera.aspect, sliceNear, sliceFar);
    // A caster matters only if its shadow can reach the slice: its bounding sphere, swept
    // along the light for up to kReach metres, must touch it.
    constexpr float kReach = 60;
    const auto lightPlanes = frustumPlanes(cas.lightViewProj);
    const auto slicePlanes = frustumPlanes(sliceProj * camera.view);
    auto castsIntoView = [&](const Item& it) {
      if (!sphereVisible(lightPlanes, it.centreWorld, it.radiusWorld)) return false;
      for (const Vec4& p : slicePlanes) {
        const float sweep = kReach * std::max(glm::dot(Vec3(p), dir), 0.0f);
        if (glm::dot(Vec3(p), it.centreWorld) + p.w + sweep < -it.radiusWorld) return false;
      }
      return true;
    };
    if (inPart) {
      // The cascade's texels the moved spheres cover, two more all round for the filter.
      const float radius = cas.texelMetres * static_cast<float>(shadowSize_) * 0.5f;
      Vec2 lo(1e30f), hi(-1e30f);
      for (const Vec4& m : *moved) {
        const Vec4 p = cas.lightViewProj * Vec4(Vec3(m), 1);
        const Vec2 at = (Vec2(p) * 0.5f + 0.5f) * static_cast<float>(shadowSize_);
        const float r = m.w / radius * 0.5f * static_cast<float>(shadowSize_) + 2;
        lo = glm::min(lo, at - r);
        hi = glm::max(hi, at + r);
      }
      const int x0 = std::clamp(static_cast<int>(std::floor(lo.x)), 0, shadowSize_);
      const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x)), 0, shadowSize_);
      const int y0 = std::clamp(static_cast<int>(std::floor(lo.y)), 0, shadowSize_);
      const int y1 = std::clamp(static_cast<int>(std::ceil(hi.y)), 0, shadowSize_);
      if (x1 <= x0 || y1 <= y0) continue;  // nothing moved in this cascade
      glEnable(GL_SCISSOR_TEST);
      glScissor(ci * shadowSize_ + x0, y0, x1 - x0, y1 - y0);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    std::vector<Batch> batches;
    std::vector<Drawn> casters;
    // A far stand-in casts the shadow too: the camera sees that shadow from as far away.
    for (const Item& it : items_)
      if (it.castShadows && (it.layers & camera.cullingMask) && castsIntoView(it)) casters.push_back({&it, meshSeenFrom(it, camera.position)});
    std::stable_sort(casters.begin(), casters.end(), [](const Drawn& a, const Drawn& b) { return a.mesh < b.mesh; });
    buildBatches(casters, batches);
    glViewport(ci * shadowSize_, 0, shadowSize_, shadowSize_);
    glUniformMatrix4fv(uniform(shadowProgram_, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(cas.lightViewProj));
    uploadAndDraw(instanceBuffers_[2], scratch_, batches, true, counter);
    glDisable(GL_SCISSOR_TEST);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowsDrawn_ = true;
  shadowMapKept_ = true;
  keptCascades_[0] = cascades_[0].lightViewProj;
  keptCascades_[1] = cascades_[1].lightViewProj;
  keptMask_ = camera.cullingMask;  // its casters are those of this mask's layers
}

int ScenePass::chooseLamps(const CameraView& camera, const SceneEnvironment& env, LampData* out) const {
  // The lamps whose light reaches into the view, nearest first.
  const auto planes = frustumPlanes(camera.viewProjection);
  std::vector<std::pair<float, const PointLight*>> seen;
  for (const PointLight* l : env.lamps) {
    if (!(l->rangeMetres > 0) || !(l->intensity > 0)) continue;
    const Vec3 p = l->transform().position();
    if (!sphereVisible(planes, p, l->rangeMetres)) continue;
    seen.push_back({glm::length(p - camera.position) - l->rangeMetres, l});
  }
  std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int n = std::min(static_cast<int>(seen.size()), PointLight::kMaxPointLights);
  for (int i = 0; i < n; ++i) {
    const PointLight& l = *seen[static_cast<size_t>(i)].second;
    const Vec3 p = l.transform().position();
    const float range = std::max(l.rangeMetres, 0.01f);
    const Vec3 c = toLinear(Vec3(l.color.r, l.color.g, l.color.b)) * l.intensity;
    float scale = 0, offset = 1;  // all round
    if (l.spotAngleDegrees > 0 && l.spotAngleDegrees < 179) {
      // Full light inside the inner cone, none outside the outer one, a linear ramp between.
      const float half = glm::radians(l.spotAngleDegrees * 0.5f);
      const float inner = half * (1 - std::clamp(l.spotSoftness, 0.01f, 1.0f));
      const float cosOuter = std::cos(half), cosInner = std::cos(inner);
      scale = 1 / std::max(cosInner - cosOuter, 1e-3f);
      offset = -cosOuter * scale;
    }
    out[i].position = Vec4(p, 1 / (range * range));
    out[i].color = Vec4(c, scale);
    out[i].axis = Vec4(glm::normalize(l.transform().forward()), offset);
    out[i].rangeMetres = range;
    out[i].halfAngleRadians = scale > 0 ? glm::radians(l.spotAngleDegrees * 0.5f) : 0;
  }
  return n;
}

void ScenePass::lampTiles(const CameraView& camera, const LampData* lamps, int count, int* packed) const {
  constexpr int kTiles = kLampTilesX * kLampTilesY;
  for (int t = 0; t < kTiles; ++t) packed[t] = 0;
  for (int i = 0; i < count; ++i) {
    const LampData& l = lamps[i];
    const Vec3 at(l.position);
    const float range = l.rangeMetres;
    // Points whose hull holds all the lamp can light: a spot of less than 120 degrees lies in
    // the cone from the lamp to a square of half-side range * tan(half angle) at `range` along
    // its axis; anything else in the box round its sphere of reach.
    std::array<Vec3, 8> hull;
    int points = 0;
    if (l.halfAngleRadians > 0 && l.halfAngleRadians < glm::radians(60.0f)) {
      const Vec3 axis = glm::normalize(Vec3(l.axis));
      const Vec3 side = glm::normalize(glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
      const Vec3 up = glm::cross(side, axis);
      const float r = range * std::tan(l.halfAngleRadians);
      const Vec3 end = at + axis * range;
      hull = {at, end + (side + up) * r, end + (side - up) * r, end - (side + up) * r, end - (side - up) * r, at, at, at};
      points = 5;
    } else {
      for (int c = 0; c < 8; ++c)
        hull[c] = at + Vec3((c & 1) ? range : -range, (c & 2) ? range : -range, (c & 4) ? range : -range);
      points = 8;
    }
    // Its rectangle on the screen; the whole view when part of it lies behind the camera.
    Vec2 lo(1e9f), hi(-1e9f);
    bool whole = false;
    for (int c = 0; c < points && !whole; ++c) {
      const Vec4 clip = camera.viewProjection * Vec4(hull[c], 1);
      if (clip.w < camera.nearClip) {
        whole = true;
        break;
      }
      const Vec2 ndc = Vec2(clip) / clip.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
    int x0 = 0, x1 = kLampTilesX - 1, y0 = 0, y1 = kLampTilesY - 1;
    if (!whole) {
      if (hi.x < -1 || hi.y < -1 || lo.x > 1 || lo.y > 1) continue;
      auto tileOf = [](float ndc, int tiles) {
        return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(tiles))), 0, tiles - 1);
      };
      x0 = tileOf(lo.x, kLampTilesX), x1 = tileOf(hi.x, kLampTilesX);
      y0 = tileOf(lo.y, kLampTilesY), y1 = tileOf(hi.y, kLampTilesY);
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        int& tile = packed[y * kLampTilesX + x];
        const int n = tile & 15;
        tile = ((tile & ~15) | (i << (4 + 3 * n))) | (n + 1);
      }
  }
}

void ScenePass::warmUp(const QualityPreset& quality, bool sunShadows, GLuint targetFbo, gl::DrawCounter& counter) {
  const bool shadows = sunShadows && quality.shadowMapSize > 0 && quality.shadowDistanceMetres > 0;
  const int taps = std::clamp(quality.shadowFilterTaps, 1, 16);
  const int variantTaps = !shadows ? 0 : taps < 4 ? 1 : taps < 8 ? 4 : taps < 16 ? 8 : 16;
  if (shadows && shadowSize_ == 0) ensureShadowMap(quality.shadowMapSize);
  if (shadows) {
    // The map redrawn in part (where meshes moved) is cleared through the scissor, which a
    // software renderer draws rather than fills.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    shadowMapKept_ = false;
  }
  const GpuMesh& box = meshFor({MeshKind::Box, Vec3(1), 0});
  Instance one{};
  const Mat4 identity(1);
  std::memcpy(one.model, glm::value_ptr(identity), sizeof one.model);
  one.normal[0] = one.normal[4] = one.normal[8] = 1;
  one.shape[0] = one.shape[1] = one.shape[2] = 1;
  one.color[3] = one.accent[3] = 0.5f;
  upload(instanceBuffers_[1], {one});
  const std::vector<Batch> batch = {{&box, 0, 1}};

  glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
  glViewport(0, 0, 1, 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  for (const int t : {variantTaps, 0}) {
    for (const bool lamps : {false, true}) {
      glUseProgram(programFor(t, lamps, nullptr));
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      drawBatches(instanceBuffers_[1], batch.begin(), batch.end(), false, counter);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      drawBatches(instanceBuffers_[1], batch.begin(), batch.end(), false, counter);
    }
    if (variantTaps == 0) break;
  }
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyVertexCount);
  glBindVertexArray(0);
  counter.drawCalls++;
  glDepthMask(GL_TRUE);
}

void ScenePass::draw(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& quality,
                     GLuint targetFbo, int width, int height, gl::DrawCounter& counter, const int* region,
                     const std::vector<Vec4>* moved) {
  drawShadowMap(camera, env, quality, counter, moved);

  glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
  const bool part = camera.viewportWidth > 0 && camera.viewportHeight > 0;
  if (part) glViewport(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
  else glViewport(0, 0, width, height);
  if (region && !part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(region[0], region[1], region[2], region[3]);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  const Vec3 fogLinear = toLinear(env.fogColor) * kSkyGain;
  const float exposure = env.exposure * kExposure;
  if (part) {
    // A camera in part of the screen (a mirror) clears its own rectangle only.
    glEnable(GL_SCISSOR_TEST);
    glScissor(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
    const Vec3 c = rgb(camera.background);
    glClearColor(c.x, c.y, c.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clearColor) {
    // The clear colour shows only where neither the sky nor a mesh covers the view.
    const Vec3 c = rgb(camera.background);
    glClearColor(c.x, c.y, c.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Opaque meshes grouped by shape; transparent ones back to front (batched while the order
  // keeps the same shape in a row).
  const auto planes = frustumPlanes(camera.viewProjection);
  std::vector<Drawn> opaque, transparent;
  for (const Item& it : items_) {
    if (!(it.layers & camera.cullingMask) || !sphereVisible(planes, it.centreWorld, it.radiusWorld)) continue;
    (it.material.transparent() ? transparent : opaque).push_back({&it, meshSeenFrom(it, camera.position)});
  }
  // Near things first so the depth test spares the pixels they cover; shapes whose instances
  // are big (the ground, buildings) after the small ones, as they lie behind most of them.
  std::unordered_map<const GpuMesh*, float> biggest;
  for (const Drawn& d : opaque) biggest[d.mesh] = std::max(biggest[d.mesh], d.item->radiusWorld);
  std::sort(opaque.begin(), opaque.end(), [&](const Drawn& a, const Drawn& b) {
    if (a.mesh != b.mesh) {
      const float ra = biggest[a.mesh], rb = biggest[b.mesh];
      return ra != rb ? ra < rb : a.mesh < b.mesh;
    }
    const Vec3 da = a.item->centreWorld - camera.position, db = b.item->centreWorld - camera.position;
    return glm::dot(da, da) < glm::dot(db, db);
  });
  std::stable_sort(transparent.begin(), transparent.end(), [&](const Drawn& a, const Drawn& b) {
    return glm::length(a.item->centreWorld - camera.position) > glm::length(b.item->centreWorld - camera.position);
  });

  LampData lamps[PointLight::kMaxPointLights];
  const int lampCount = chooseLamps(camera, env, lamps);
  static_assert(PointLight::kMaxPointLights <= 8, "a tile holds three bits per lamp index and four of count");
  int tiles[kLampTilesX * kLampTilesY];
  if (lampCount > 0) lampTiles(camera, lamps, lampCount, tiles);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The z flip of the view turns counter-clockwise meshes clockwise; a mirror flips them back.
  glFrontFace(camera.mirrored ? GL_CCW : GL_CW);
  const int taps = shadowsDrawn_ ? std::clamp(quality.shadowFilterTaps, 1, 16) : 0;
  const int variantTaps = taps == 0 ? 0 : taps < 4 ? 1 : taps < 8 ? 4 : taps < 16 ? 8 : 16;
  const GLuint shadowed = programFor(variantTaps, lampCount > 0, nullptr);
  // Whatever lies wholly beyond the shadowed distance is lit in full: the variant without the
  // shadow lookups draws it the same, and spares every one of its pixels the taps.
  const GLuint unshadowed = variantTaps > 0 ? programFor(0, lampCount > 0, nullptr) : shadowed;
  auto setUniforms = [&](GLuint mp) {
    glUseProgram(mp);
    auto v3 = [&](const char* n, const Vec3& v) { glUniform3f(uniform(mp, n), v.x, v.y, v.z); };
    glUniformMatrix4fv(uniform(mp, "uViewProj"), 1, GL_FALSE, glm::value_ptr(camera.viewProjection));
    glUniformMatrix4fv(uniform(mp, "uShadowMatrix0"), 1, GL_FALSE, glm::value_ptr(cascades_[0].toAtlas));
    glUniformMatrix4fv(uniform(mp, "uShadowMatrix1"), 1, GL_FALSE, glm::value_ptr(cascades_[1].toAtlas));
    v3("uSunDirection", env.towardSun);
    v3("uSunColor", toLinearUnbounded(env.sunColor) * kSunGain);
    v3("uAmbientSky", toLinear(env.ambientSky) * kAmbientGain);
    v3("uAmbientGround", toLinear(env.ambientGround) * kAmbientGain);
    v3("uCameraPosition", camera.position);
    v3("uCameraForward", camera.forward);
    glUniform4f(uniform(mp, "uFog"), env.fogStart, 1.0f / std::max(env.fogEnd - env.fogStart, 1e-3f),
                env.fog ? 1.0f : 0.0f, 0);
    v3("uFogColor", fogLinear);
    glUniform1f(uniform(mp, "uExposure"), exposure);
    if (shadowsDrawn_) {
      // Filter radius in texels per cascade: about the same softness in metres in both.
      const float softMetres = quality.shadowFilterTaps >= 8 ? 0.09f : 0.05f;
      auto radius = [&](const Cascade& c) { return std::clamp(softMetres / std::max(c.texelMetres, 1e-4f), 1.0f, 3.5f); };
      glUniform4f(uniform(mp, "uShadowTexel"), 1.0f / (2.0f * shadowSize_), 1.0f / shadowSize_, radius(cascades_[0]),
                  radius(cascades_[1]));
      const float bias0 = 1.5f * cascades_[0].texelMetres / cascades_[0].depthRange;
      const float bias1 = 1.5f * cascades_[1].texelMetres / cascades_[1].depthRange;
      glUniform4f(uniform(mp, "uShadowCascade"), cascadeSplit_, shadowDistance_, std::max(shadowDistance_ * 0.15f, 1.0f),
                  bias1 / std::max(bias0, 1e-9f));
      glUniform1f(uniform(mp, "uShadowBias"), bias0);
      auto radiusTexels = [&](const Cascade& c) { return std::clamp(softMetres / std::max(c.texelMetres, 1e-4f), 1.0f, 3.5f); };
      const float r0 = radiusTexels(cascades_[0]), r1 = radiusTexels(cascades_[1]);
      const float tx = 1.0f / (2.0f * shadowSize_), ty = 1.0f / shadowSize_;
      glUniform4f(uniform(mp, "uShadowSpread"), tx * r0 * 0.5f, ty * r0 * 0.5f, tx * r1 * 0.5f, ty * r1 * 0.5f);
      glUniform2f(uniform(mp, "uShadowBiasPerCascade"), bias0 * std::max(r0 * 0.75f, 1.0f), bias1 * std::max(r1 * 0.75f, 1.0f));
    }
    glUniform1i(uniform(mp, "uShadowMap"), 0);
    if (lampCount > 0) {
      Vec4 pos[PointLight::kMaxPointLights], col[PointLight::kMaxPointLights], axis[PointLight::kMaxPointLights];
      for (int i = 0; i < lampCount; ++i) pos[i] = lamps[i].position, col[i] = lamps[i].color, axis[i] = lamps[i].axis;
      glUniform4fv(uniform(mp, "uLampPosition"), lampCount, glm::value_ptr(pos[0]));
      glUniform4fv(uniform(mp, "uLampColor"), lampCount, glm::value_ptr(col[0]));
      glUniform4fv(uniform(mp, "uLampAxis"), lampCount, glm::value_ptr(axis[0]));
      glUniform4iv(uniform(mp, "uLampTiles"), kLampTilesX * kLampTilesY / 4, tiles);
      const float vx = part ? static_cast<float>(camera.viewportX) : 0, vy = part ? static_cast<float>(camera.viewportY) : 0;
      const float vw = part ? static_cast<float>(camera.viewportWidth) : static_cast<float>(width);
      const float vh = part ? static_cast<float>(camera.viewportHeight) : static_cast<float>(height);
      glUniform4f(uniform(mp, "uLampTileGrid"), vx, vy, kLampTilesX / std::max(vw, 1.0f), kLampTilesY / std::max(vh, 1.0f));
    }
  };
  if (unshadowed != shadowed) setUniforms(unshadowed);
  setUniforms(shadowed);
  const GLuint mp = shadowed;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);

  std::vector<Batch> batches;
  auto beyond = opaque.end();
  if (unshadowed != shadowed)
    beyond = std::stable_partition(opaque.begin(), opaque.end(), [&](const Drawn& d) {
      return glm::dot(d.item->centreWorld - camera.position, camera.forward) - d.item->radiusWorld < shadowDistance_;
    });
  const std::vector<Drawn> unshadowedItems(beyond, opaque.end());
  opaque.erase(beyond, opaque.end());
  buildBatches(opaque, batches);
  const size_t shadowedBatches = batches.size();
  buildBatches(unshadowedItems, batches, true);
  if (!scratch_.empty()) {
    upload(instanceBuffers_[0], scratch_);
    drawBatches(instanceBuffers_[0], batches.begin(), batches.begin() + static_cast<long>(shadowedBatches), false, counter);
    if (shadowedBatches < batches.size()) {
      glUseProgram(unshadowed);
      drawBatches(instanceBuffers_[0], batches.begin() + static_cast<long>(shadowedBatches), batches.end(), false, counter);
      glUseProgram(mp);
    }
  }

  // The sky goes in after the opaque meshes, at the far plane, so it is shaded only where
  // nothing covers it.
  if (env.sky && (camera.clearColor || part)) {
    const GLuint sp = skyProgram_;
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(sp);
    auto s3 = [&](const char* n, const Vec3& v) { glUniform3f(uniform(sp, n), v.x, v.y, v.z); };
    // The view ray through the screen's centre and its steps to the right and top edges.
    const Mat4 inv = glm::inverse(camera.viewProjection);
    auto ray = [&](float x, float y) {
      const Vec4 f = inv * Vec4(x, y, 1, 1), n = inv * Vec4(x, y, -1, 1);
      return Vec3(f) / f.w - Vec3(n) / n.w;
    };
    const Vec3 centre = ray(0, 0);
    const float len = glm::length(centre);
    s3("uRayCentre", centre / len);
    s3("uRayRight", (ray(1, 0) * (glm::dot(centre, centre) / glm::dot(ray(1, 0), centre)) - centre) / len);
    s3("uRayUp", (ray(0, 1) * (glm::dot(centre, centre) / glm::dot(ray(0, 1), centre)) - centre) / len);
    s3("uSkyTop", toLinear(env.skyTop) * kSkyGain);
    // With fog on, the horizon takes the fog's colour so far surfaces melt into the sky.
    s3("uSkyHorizon", env.fog ? fogLinear : toLinear(env.skyHorizon) * kSkyGain);
    s3("uGround", toLinear(env.ambientGround) * kSkyGain * 0.6f);
    s3("uSunDirection", env.towardSun);
    s3("uSunColor", toLinearUnbounded(env.sunColor) * kSunGain);
    // The disc: the sky near the sun plus six times the sun, through the tone curve (white
    // where the sun is bright, its own colour where it is dim: a moon).
    const Vec3 horizon = env.fog ? fogLinear : toLinear(env.skyHorizon) * kSkyGain;
    s3("uSunDisc", toScreen(horizon + toLinearUnbounded(env.sunColor) * kSunGain * 6.0f, exposure));
    glUniform1f(uniform(sp, "uExposure"), exposure);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyVertexCount);
    glBindVertexArray(0);
    counter.drawCalls++;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glUseProgram(mp);
  }

  if (!transparent.empty()) {
    batches.clear();
    buildBatches(transparent, batches);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    uploadAndDraw(instanceBuffers_[1], scratch_, batches, false, counter);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  if (part) glViewport(0, 0, width, height);
  if (part || region) glDisable(GL_SCISSOR_TEST);
}

Vec3 SceneEnvironment::screenFogColor() const { return toScreen(toLinear(fogColor) * kSkyGain, exposure * kExposure); }

}  // namespace engine
