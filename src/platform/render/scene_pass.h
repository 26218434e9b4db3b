#pragma once
// The 3D part of a frame (platform-internal): sky, shadow map, lit meshes and transparent
// meshes, drawn for one camera into the bound target.
//
// Every renderer of the same mesh kind is drawn by one instanced call whatever its size (unit
// meshes stretched by the model matrix; rounded boxes through a shared template), so a frame
// takes about two calls per kind in view (shadow pass and main pass) plus the sky, world text
// and UI: some twenty for a whole level, however many objects it holds.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_util.h"
#include "platform/render/material.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/quality_presets.h"

namespace engine {

class Engine;

struct CameraView {
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 position{0, 0, 0};
  float nearClip = 0.3f, farClip = 1000, fovYDegrees = 60, aspect = 16.0f / 9.0f;
  Color background{0.19f, 0.30f, 0.47f, 1};
  bool clearColor = true;  // the first camera of a frame clears; later ones draw over it
  // Part of the target to draw in, pixels from the bottom-left (GL's way); width 0 = all of it.
  // A part is always cleared (colour and depth) before the camera draws into it.
  int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  bool mirrored = false;  // flipped left to right (the projection carries the flip)

  static CameraView make(const Vec3& position, const Quat& rotation, float fovYDegrees, float aspect, float nearClip,
                         float farClip);
};

struct SceneEnvironment {
  bool sky = false;  // a SceneLighting is present: draw its sky instead of the camera colour
  Vec3 skyTop{0.33f, 0.55f, 0.86f}, skyHorizon{0.78f, 0.86f, 0.94f};
  Vec3 ambientSky{0.46f, 0.52f, 0.62f}, ambientGround{0.30f, 0.28f, 0.25f};
  bool fog = false;
  Vec3 fogColor{0.78f, 0.86f, 0.94f};
  float fogStart = 60, fogEnd = 320;
  Vec3 towardSun{0.35f, 0.8f, -0.45f};  // unit vector
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  bool sunShadows = true;

  // Reads the first enabled SceneLighting and Light of the engine's loaded scenes.
  static SceneEnvironment from(Engine& engine);
};

class ScenePass {
 public:
  ScenePass();
  ~ScenePass();
  bool init(std::string* error);

  // Gathers this frame's mesh renderers (once per frame, for all cameras).
  void collect(Engine& engine);
  // Draws into the currently bound framebuffer of size width x height.
  void draw(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& quality, GLuint targetFbo,
            int width, int height, gl::DrawCounter& counter);

  size_t collectedCount() const { return items_.size(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Item {
    const GpuMesh* mesh;
    Mat4 model;
    Vec4 shape;  // see iShape in the mesh shader
    Material material;
    Vec3 centreWorld;
    float radiusWorld;
    bool castShadows;
  };
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float accent[4];
    float emission[4];
    float shape[4];
  };
  struct Batch {
    const GpuMesh* mesh;
    GLsizei first, count;
  };

  const GpuMesh& meshFor(const MeshShape& shape);
  void drawShadowMap(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& q,
                     gl::DrawCounter& counter);
  void ensureShadowMap(int size);
  void uploadAndDraw(GLuint instanceBuffer, const std::vector<Instance>& instances, const std::vector<Batch>& batches,
                     bool depthOnly, gl::DrawCounter& counter);
  static void fill(Instance& out, const Item& item);

  std::unordered_map<MeshShapeKey, GpuMesh, MeshShapeKeyHash> meshes_;
  std::vector<Item> items_;
  GLuint meshProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint emptyVao_ = 0;
  GLuint instanceBuffers_[3] = {0, 0, 0};  // opaque, transparent, shadow casters
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  Mat4 shadowMatrix_{1};
  float shadowBias_ = 0;
  bool shadowsDrawn_ = false;
  std::vector<Instance> scratch_;
};

}  // namespace engine
