#include "platform/render/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/shaders.h"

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

void setUniform(GLuint program, const char* name, const Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
void setUniform(GLuint program, const char* name, const Vec3& v) {
  glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
void setUniform(GLuint program, const char* name, const Vec4& v) {
  glUniform4f(glGetUniformLocation(program, name), v.x, v.y, v.z, v.w);
}
void setUniform(GLuint program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }
void setUniform(GLuint program, const char* name, int v) { glUniform1i(glGetUniformLocation(program, name), v); }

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
  return v;
}

SceneEnvironment SceneEnvironment::from(Engine& engine) {
  SceneEnvironment env;
  if (auto* s = engine.findObjectOfType<SceneLighting>()) {
    env.sky = true;
    env.skyTop = rgb(s->skyTop);
    env.skyHorizon = rgb(s->skyHorizon);
    env.ambientSky = rgb(s->ambientSky);
    env.ambientGround = rgb(s->ambientGround);
    env.fog = s->fog && s->fogEndMetres > s->fogStartMetres;
    env.fogColor = rgb(s->fogColor);
    env.fogStart = s->fogStartMetres;
    env.fogEnd = s->fogEndMetres;
  }
  if (auto* l = engine.findObjectOfType<Light>()) {
    env.towardSun = -glm::normalize(l->transform().forward());
    env.sunColor = rgb(l->color()) * l->intensity();
    env.sunShadows = l->shadows();
  } else {
    env.towardSun = glm::normalize(env.towardSun);
  }
  return env;
}

ScenePass::ScenePass() = default;

ScenePass::~ScenePass() {
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  glDeleteBuffers(3, instanceBuffers_);
  glDeleteVertexArrays(1, &emptyVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  for (GLuint p : {meshProgram_, shadowProgram_, skyProgram_})
    if (p) glDeleteProgram(p);
}

bool ScenePass::init(std::string* error) {
  meshProgram_ = gl::buildProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error);
  if (!meshProgram_) return false;
  shadowProgram_ = gl::buildProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
  if (!shadowProgram_) return false;
  skyProgram_ = gl::buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
  if (!skyProgram_) return false;
  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(3, instanceBuffers_);
  ensureShadowMap(1);
  return true;
}

const ScenePass::GpuMesh& ScenePass::meshFor(const MeshShape& shape) {
  const MeshShapeKey key = MeshShapeKey::of(shape);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
  // Rounded boxes all share a template per arc-step count (collect() passes the count as the
  // roundness); the other shapes are unit meshes.
  const MeshData data = shape.kind == MeshKind::RoundedBox ? buildRoundedBoxTemplate(static_cast<int>(shape.roundness))
                                                           : buildMesh(shape);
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

void ScenePass::collect(Engine& engine) {
  items_.clear();
  for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>()) {
    const MeshShape& shape = r->shape();
    if (shape.size.x <= 0 && shape.size.y <= 0 && shape.size.z <= 0) continue;
    if (r->material().color.a <= 0.001f) continue;
    // Every shape is one shared mesh stretched per instance, so a level's many boxes, kerbs
    // and walls of different sizes still make one draw per kind: most shapes scale linearly
    // (a unit mesh and the model matrix); rounded boxes keep their edge radius through the
    // shader's template (see buildRoundedBoxTemplate).
    const Vec3 size = glm::max(shape.size, Vec3(0));
    MeshShape canonical{shape.kind, Vec3(1), 0};
    Vec3 stretch = glm::max(size, Vec3(1e-4f));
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
    Item it;
    it.mesh = &meshFor(canonical);
    it.model = r->transform().localToWorld();
    if (r->offset() != Vec3(0)) it.model = glm::translate(it.model, r->offset());
    const Vec3 axes(glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2])));
    if (stretch != Vec3(1)) it.model = glm::scale(it.model, stretch);
    it.shape = params;
    it.material = r->material();
    it.centreWorld = Vec3(it.model[3]);
    it.radiusWorld = glm::length(size * axes * 0.5f);
    it.castShadows = r->castShadows() && !it.material.transparent();
    items_.push_back(it);
  }
}

void ScenePass::fill(Instance& out, const Item& item) {
  std::memcpy(out.model, glm::value_ptr(item.model), sizeof out.model);
  const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
  std::memcpy(out.normal, glm::value_ptr(n), sizeof out.normal);
  const Material& m = item.material;
  const float c[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
  const float a[4] = {m.accentColor.r, m.accentColor.g, m.accentColor.b, m.color.a};
  const float e[4] = {m.emission.r, m.emission.g, m.emission.b, std::clamp(m.smoothness, 0.0f, 1.0f)};
  std::memcpy(out.color, c, sizeof c);
  std::memcpy(out.accent, a, sizeof a);
  std::memcpy(out.emission, e, sizeof e);
  std::memcpy(out.shape, glm::value_ptr(item.shape), sizeof out.shape);
}

void ScenePass::ensureShadowMap(int size) {
  if (size == shadowSize_) return;
  if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
               GL_STREAM_DRAW);
  for (const Batch& b : batches) {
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

void ScenePass::drawShadowMap(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& q,
                              gl::DrawCounter& counter) {
  shadowsDrawn_ = false;
  if (q.shadowMapSize <= 0 || !env.sunShadows || q.shadowDistanceMetres <= 0) return;
  ensureShadowMap(q.shadowMapSize);

  // The slice of the camera's view that gets shadows, wrapped in a sphere so the map's size
  // does not change as the camera turns (which would make shadow edges crawl).
  const float sliceFar = std::min(camera.farClip, camera.nearClip + q.shadowDistanceMetres);
  const Mat4 sliceProj = glm::perspective(glm::radians(camera.fovYDegrees), camera.aspect, camera.nearClip, sliceFar);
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
  radius = std::ceil(radius);

  const Vec3 dir = -env.towardSun;
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float backMetres = 150;  // casters this far towards the sun still reach the slice
  Mat4 lightView = glm::lookAt(centre - dir * (radius + backMetres), centre, up);
  // Move the centre in whole texels so that a moving camera does not make shadow edges shimmer.
  const float texel = 2 * radius / q.shadowMapSize;
  Vec4 origin = lightView * Vec4(centre, 1);
  const Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
  lightView = glm::translate(Mat4(1), Vec3(snapped - Vec2(origin), 0)) * lightView;
  const float depthRange = 2 * radius + backMetres;
  const Mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, depthRange);
  const Mat4 lightViewProj = lightProj * lightView;
  const Mat4 toTexture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  shadowMatrix_ = toTexture * lightViewProj;
  shadowBias_ = 1.5f * texel / depthRange;

  // A caster matters only if its shadow can reach the part of the view that gets shadows:
  // its bounding sphere, swept along the light for up to kReach metres, must touch the slice.
  constexpr float kReach = 60;
  const auto lightPlanes = frustumPlanes(lightViewProj);
  const auto slicePlanes = frustumPlanes(sliceProj * camera.view);
  auto castsIntoView = [&](const Item& it) {
    if (!sphereVisible(lightPlanes, it.centreWorld, it.radiusWorld)) return false;
    for (const Vec4& p : slicePlanes) {
      const float sweep = kReach * std::max(glm::dot(Vec3(p), dir), 0.0f);
      if (glm::dot(Vec3(p), it.centreWorld) + p.w + sweep < -it.radiusWorld) return false;
    }
    return true;
  };
  scratch_.clear();
  std::vector<Batch> batches;
  std::vector<const Item*> casters;
  for (const Item& it : items_)
    if (it.castShadows && castsIntoView(it)) casters.push_back(&it);
  std::stable_sort(casters.begin(), casters.end(), [](const Item* a, const Item* b) { return a->mesh < b->mesh; });
  for (const Item* it : casters) {
    if (batches.empty() || batches.back().mesh != it->mesh)
      batches.push_back({it->mesh, static_cast<GLsizei>(scratch_.size()), 0});
    scratch_.emplace_back();
    fill(scratch_.back(), *it);
    batches.back().count++;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadowProgram_);
  setUniform(shadowProgram_, "uLightViewProj", lightViewProj);
  uploadAndDraw(instanceBuffers_[2], scratch_, batches, true, counter);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Linear filtering of a depth-compare texture blends the four nearest comparisons: even a
  // single tap gets a softened edge instead of stair steps, for free.
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  shadowsDrawn_ = true;
}

void ScenePass::draw(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& quality,
                     GLuint targetFbo, int width, int height, gl::DrawCounter& counter) {
  drawShadowMap(camera, env, quality, counter);

  glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
  const bool part = camera.viewportWidth > 0 && camera.viewportHeight > 0;
  if (part) glViewport(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
  else glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight);
    const Color c = camera.background;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clearColor) {
    const Color c = camera.background;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Opaque meshes grouped by shape; transparent ones back to front (batched while the order
  // keeps the same shape in a row).
  const auto planes = frustumPlanes(camera.viewProjection);
  std::vector<const Item*> opaque, transparent;
  for (const Item& it : items_) {
    if (!sphereVisible(planes, it.centreWorld, it.radiusWorld)) continue;
    (it.material.transparent() ? transparent : opaque).push_back(&it);
  }
  // Near things first so the depth test spares the pixels they cover; shapes whose instances
  // are big (the ground, buildings) after the small ones, as they lie behind most of them.
  std::unordered_map<const GpuMesh*, float> biggest;
  for (const Item* it : opaque) biggest[it->mesh] = std::max(biggest[it->mesh], it->radiusWorld);
  std::sort(opaque.begin(), opaque.end(), [&](const Item* a, const Item* b) {
    if (a->mesh != b->mesh) {
      const float ra = biggest[a->mesh], rb = biggest[b->mesh];
      return ra != rb ? ra < rb : a->mesh < b->mesh;
    }
    return glm::dot(a->centreWorld - camera.position, a->centreWorld - camera.position) <
           glm::dot(b->centreWorld - camera.position, b->centreWorld - camera.position);
  });
  std::stable_sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
    return glm::length(a->centreWorld - camera.position) > glm::length(b->centreWorld - camera.position);
  });
  auto build = [&](const std::vector<const Item*>& list, std::vector<Batch>& batches) {
    scratch_.clear();
    for (const Item* it : list) {
      if (batches.empty() || batches.back().mesh != it->mesh)
        batches.push_back({it->mesh, static_cast<GLsizei>(scratch_.size()), 0});
      scratch_.emplace_back();
      fill(scratch_.back(), *it);
      batches.back().count++;
    }
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The z flip of the view turns counter-clockwise meshes clockwise; a mirror flips them back.
  glFrontFace(camera.mirrored ? GL_CCW : GL_CW);
  glUseProgram(meshProgram_);
  setUniform(meshProgram_, "uViewProj", camera.viewProjection);
  setUniform(meshProgram_, "uShadowMatrix", shadowMatrix_);
  setUniform(meshProgram_, "uSunDirection", env.towardSun);
  setUniform(meshProgram_, "uSunColor", env.sunColor);
  setUniform(meshProgram_, "uAmbientSky", env.ambientSky);
  setUniform(meshProgram_, "uAmbientGround", env.ambientGround);
  setUniform(meshProgram_, "uCameraPosition", camera.position);
  setUniform(meshProgram_, "uFog",
             Vec4(env.fogStart, 1.0f / std::max(env.fogEnd - env.fogStart, 1e-3f), env.fog ? 1.0f : 0.0f, 0));
  setUniform(meshProgram_, "uFogColor", env.fogColor);
  setUniform(meshProgram_, "uShadowTaps", shadowsDrawn_ ? quality.shadowFilterTaps : 0);
  setUniform(meshProgram_, "uShadowTexel", 1.0f / std::max(shadowSize_, 1));
  setUniform(meshProgram_, "uShadowBias", shadowBias_);
  setUniform(meshProgram_, "uShadowMap", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);

  std::vector<Batch> batches;
  build(opaque, batches);
  uploadAndDraw(instanceBuffers_[0], scratch_, batches, false, counter);

  // The sky goes in after the opaque meshes, at the far plane, so it is shaded only where
  // nothing covers it.
  if (env.sky && (camera.clearColor || part)) {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    setUniform(skyProgram_, "uInverseViewProj", glm::inverse(camera.viewProjection));
    setUniform(skyProgram_, "uSkyTop", env.skyTop);
    setUniform(skyProgram_, "uSkyHorizon", env.skyHorizon);
    setUniform(skyProgram_, "uGround", env.ambientGround * 0.8f);
    setUniform(skyProgram_, "uSunDirection", env.towardSun);
    setUniform(skyProgram_, "uSunColor", env.sunColor);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    counter.drawCalls++;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glUseProgram(meshProgram_);
  }

  if (!transparent.empty()) {
    batches.clear();
    build(transparent, batches);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    uploadAndDraw(instanceBuffers_[1], scratch_, batches, false, counter);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  if (part) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
  }
}

}  // namespace engine
