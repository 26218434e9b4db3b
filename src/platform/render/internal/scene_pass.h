#pragma once
// The 3D part of a frame (platform-internal): sky, shadow map, lit meshes and transparent
// meshes, drawn for one camera into the bound target.
//
// Every renderer of the same mesh is drawn by one instanced call whatever its size and
// material (unit meshes stretched by the model matrix, rounded boxes through a shared
// template, the material in per-instance data), so a frame takes about three calls per mesh in
// view (two shadow cascades and the main pass) plus the sky, world text and UI: a few dozen
// for a whole level, however many objects it holds. Far from the camera, curved shapes and
// custom meshes with a registered far version are drawn from a coarser build: a software
// rasteriser sets up every triangle on one thread, so a far pole should not cost as many as a
// near one.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/internal/gl_util.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/quality_presets.h"

namespace engine {

class Engine;
class Camera;
class Light;
class MeshRenderer;
class PointLight;
class SceneLighting;
class TextMesh;

// What a frame draws, gathered in one walk over the active objects of the loaded scenes.
struct FrameScene {
  std::vector<MeshRenderer*> meshes;  // enabled
  std::vector<TextMesh*> texts;       // enabled
  std::vector<Camera*> cameras;       // enabled, in drawing order (depth)
  std::vector<PointLight*> lamps;     // enabled
  SceneLighting* lighting = nullptr;  // the first enabled one
  Light* sun = nullptr;               // the first enabled one

  void gather(Engine& engine);
};

// A lamp as the shader takes it.
struct LampData {
  Vec4 position;  // xyz, 1 / range^2
  Vec4 color;     // linear rgb times intensity, spot scale
  Vec4 axis;      // cone direction, spot offset
  float rangeMetres = 0;
  float halfAngleRadians = 0;  // of a spot's cone; 0 all round
};

// Adds what is drawn to a running 64-bit hash (frames with equal hashes look the same).
struct FrameHash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t bytes);
  template <class T>
  void addValue(const T& v) { add(&v, sizeof v); }
};

struct CameraView {
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  float nearClip = 0.3f, farClip = 1000, fovYDegrees = 60, aspect = 16.0f / 9.0f;
  Color background{0.19f, 0.30f, 0.47f, 1};
  bool clearColor = true;  // the first camera of a frame clears; later ones draw over it
  // Part of the target to draw in, pixels from the bottom-left (GL's way); width 0 = all of it.
  // A part is always cleared (colour and depth) before the camera draws into it.
  int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  bool mirrored = false;  // flipped left to right (the projection carries the flip)
  uint32_t cullingMask = ~0u;  // the renderers' layers it draws (see MeshRenderer::layers)
  bool shadows = true;         // sun shadows in its picture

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
  float exposure = 1;
  std::vector<const PointLight*> lamps;

  // From the scene's first enabled SceneLighting and Light; colours as authored (sRGB).
  static SceneEnvironment from(const FrameScene& scene);
  void hash(FrameHash& h) const;
  // The fog colour as it shows on the screen (after exposure and tone mapping).
  Vec3 screenFogColor() const;
};

class ScenePass {
 public:
  ScenePass();
  ~ScenePass();
  bool init(std::string* error);

  // Takes this frame's mesh renderers (once per frame, for all cameras).
  void collect(const FrameScene& scene);
  void hash(FrameHash& h) const;
  // Draws into `targetFbo` (viewport width x height). With `region` (x, y, width, height in
  // pixels from the bottom-left) only that part of the view is cleared and drawn, the rest of
  // the target kept as it was (the shadow map is drawn whole either way).
  // With `moved` too (the spheres placementChanges gave) the shadow map is redrawn only where
  // those meshes fall in it, where it still holds the last frame's map for the same cascades.
  void draw(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& quality, GLuint targetFbo,
            int width, int height, gl::DrawCounter& counter, const int* region = nullptr,
            const std::vector<Vec4>* moved = nullptr);

  // Compares this frame's meshes with those of the last call. True when they differ at most in
  // where some of them stand (the same meshes, shapes and materials in the same order); then
  // `moved` has the bounding sphere (centre, radius) of each one that moved, where it was and
  // where it is, and `movedCaster` says whether one of them casts a shadow. False otherwise
  // (something came, went or changed its look).
  bool placementChanges(std::vector<Vec4>& moved, bool& movedCaster);
  // The lowest centre of a mesh in the world this frame (where a moved shadow can fall at most).
  float lowestCentre() const;

  // Builds every mesh program the quality level can ask for (with and without lamps, with the
  // level's shadow taps and without) and draws one pixel into `targetFbo` with each in every
  // state a frame uses (opaque, transparent) and the sky once: a driver that compiles code on
  // first use (a software renderer compiles one per program, state and target format) does it
  // now, in the frame that shows a level first, not when a lamp or a glass first comes into
  // view in the middle of a drive. The frame's own drawing covers that pixel afterwards.
  void warmUp(const QualityPreset& quality, bool sunShadows, GLuint targetFbo, gl::DrawCounter& counter);

  size_t collectedCount() const { return items_.size(); }
  int shadowMapSize() const { return shadowSize_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Item {
    const GpuMesh* mesh;
    const GpuMesh* farMesh;  // or null: drawn instead where the camera is at least
    float farFromSq;         // this far (squared metres) from the centre
    Mat4 model;
    Vec4 shape;  // see iShape in the mesh shader
    Material material;
    Vec3 centreWorld;
    float radiusWorld;
    bool castShadows;
    uint32_t layers;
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
  // An item as one camera draws it: near or far mesh.
  struct Drawn {
    const Item* item;
    const GpuMesh* mesh;
  };
  static const GpuMesh* meshSeenFrom(const Item& it, const Vec3& eye);
  // Instances of `list` into scratch_ (after those already there with `append`), a batch for
  // each run of one mesh.
  void buildBatches(const std::vector<Drawn>& list, std::vector<Batch>& batches, bool append = false);

  struct Cascade {
    Mat4 lightViewProj{1};
    Mat4 toAtlas{1};
    float texelMetres = 0;
    float depthRange = 1;
  };
  const GpuMesh& meshFor(const MeshShape& shape, MeshDetail detail = MeshDetail::Full);
  Cascade fitCascade(const CameraView& camera, float nearDist, float farDist, const SceneEnvironment& env,
                     int index) const;
  void drawShadowMap(const CameraView& camera, const SceneEnvironment& env, const QualityPreset& q,
                     gl::DrawCounter& counter, const std::vector<Vec4>* moved = nullptr);
  int chooseLamps(const CameraView& camera, const SceneEnvironment& env, LampData* out) const;
  // Per tile of the view (kLampTilesX x kLampTilesY, row by row from the bottom), the lamps
  // whose light can reach into it, packed as the mesh shader reads them (uLampTiles).
  static constexpr int kLampTilesX = 16, kLampTilesY = 9;
  void lampTiles(const CameraView& camera, const LampData* lamps, int count, int* packed) const;
  void ensureShadowMap(int size);
  void uploadAndDraw(GLuint instanceBuffer, const std::vector<Instance>& instances, const std::vector<Batch>& batches,
                     bool depthOnly, gl::DrawCounter& counter);
  void upload(GLuint instanceBuffer, const std::vector<Instance>& instances);
  void drawBatches(GLuint instanceBuffer, std::vector<Batch>::const_iterator begin, std::vector<Batch>::const_iterator end,
                   bool depthOnly, gl::DrawCounter& counter);
  static void fill(Instance& out, const Item& item);

  std::unordered_map<MeshShapeKey, GpuMesh, MeshShapeKeyHash> meshes_;
  std::vector<Item> items_;
  std::vector<Item> lastItems_;  // as placementChanges last saw them
  GLuint meshProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint emptyVao_ = 0;
  GLuint instanceBuffers_[3] = {0, 0, 0};  // opaque, transparent, shadow casters
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;  // per cascade: the map is 2 x size by size
  Cascade cascades_[2];
  // The cascades the map holds whole (as drawn last, before any other size or camera).
  bool shadowMapKept_ = false;
  Mat4 keptCascades_[2];
  uint32_t keptMask_ = ~0u;
  float cascadeSplit_ = 10, shadowDistance_ = 45;
  bool shadowsDrawn_ = false;
  std::unordered_map<GLuint, std::unordered_map<std::string, GLint>> uniforms_;
  GLint uniform(GLuint program, const char* name);
  // The mesh program for this many shadow taps (0, 1, 4, 8, 16), with or without lamps; built
  // on first use. Falls back to the plain one (logged) if a variant does not build.
  GLuint programFor(int shadowTaps, bool lamps, std::string* error);
  std::unordered_map<int, GLuint> meshPrograms_;
  std::vector<Instance> scratch_;
};

}  // namespace engine
