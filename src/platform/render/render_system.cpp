#include "platform/core/engine.h"
#include "platform/render/render_system.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <set>

#include "platform/app/camera.h"
#include "platform/app/display_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/render/internal/scene_pass.h"
#include "platform/render/internal/shaders.h"
#include "platform/render/internal/ui_pass.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/portraits.h"
#include "platform/render/quality_presets.h"
#include "platform/render/scene_scale.h"

#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2ext.h>  // EXT_disjoint_timer_query's names (WebGL 2: EXT_disjoint_timer_query_webgl2)
#endif

namespace engine {
namespace {

// Whether the driver can time the GPU's work on a frame: core in desktop OpenGL 3.3
// (ARB_timer_query), an extension on OpenGL ES and in the browser.
bool driverHasTimerQueries() {
#if defined(__EMSCRIPTEN__) || defined(SPOTON_GLES)
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strstr(e, "disjoint_timer_query")) return true;
  }
  return false;
#else
  return epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query");
#endif
}

#if defined(__EMSCRIPTEN__) || defined(SPOTON_GLES)
constexpr GLenum kTimeElapsed = GL_TIME_ELAPSED_EXT;
void queryResult(GLuint q, GLuint64* ns) { glGetQueryObjectui64vEXT(q, GL_QUERY_RESULT, ns); }
// A disjoint event (the GPU changed clocks, another program took it) spoils the timings taken.
bool timingsDisjoint() {
  GLint disjoint = 0;
  glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
  return disjoint != 0;
}
#else
constexpr GLenum kTimeElapsed = GL_TIME_ELAPSED;
void queryResult(GLuint q, GLuint64* ns) { glGetQueryObjectui64v(q, GL_QUERY_RESULT, ns); }
bool timingsDisjoint() { return false; }
#endif

// An off-screen colour + depth target. With `texture` its colour is a texture a later pass
// reads (filtered, clamped at the edges); otherwise a render buffer.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;
  bool texture = false;

  explicit Target(bool colourTexture = false) : texture(colourTexture) {}

  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture && color) glDeleteTextures(1, &color);
    if (!texture && color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    *this = Target{texture};
  }
  // False when the driver refuses the combination (then nothing is kept).
  bool ensure(int w, int h, int s) {
    if (fbo && w == width && h == height && s == samples) return true;
    release();
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    auto attach = [&](GLuint& buffer, GLenum format, GLenum attachment) {
      glGenRenderbuffers(1, &buffer);
      glBindRenderbuffer(GL_RENDERBUFFER, buffer);
      if (s > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
      } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
      }
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    };
    if (texture) {
      glGenTextures(1, &color);
      glBindTexture(GL_TEXTURE_2D, color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    } else {
      attach(color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    }
    attach(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      release();
      return false;
    }
    width = w, height = h, samples = s;
    return true;
  }
};

// The shadow map of a scene drawn at `scale` (see the frame's comment where it is used).
int shadowMapSizeAt(const QualityPreset& quality, float scale) {
  const float wanted = static_cast<float>(quality.shadowMapSize) * scale;
  int size = 256;
  while (size * 2 < quality.shadowMapSize && static_cast<float>(size) * 1.41421356f < wanted) size *= 2;
  return static_cast<float>(size) * 1.41421356f < wanted ? quality.shadowMapSize : size;
}

// The same view with the projection remade for another aspect (a camera drawing into part of
// the screen).
CameraView withAspect(const CameraView& v, const Camera* cam, float aspect) {
  CameraView out = CameraView::make(cam->transform().position(), cam->transform().rotation(), cam->fieldOfViewDegrees,
                                    aspect, cam->nearClip, cam->farClip);
  out.background = v.background;
  out.clearColor = v.clearColor;
  out.viewportX = v.viewportX;
  out.viewportY = v.viewportY;
  out.viewportWidth = v.viewportWidth;
  out.viewportHeight = v.viewportHeight;
  out.cullingMask = v.cullingMask;
  out.shadows = v.shadows;
  return out;
}

void blit(GLuint from, GLuint to, int fw, int fh, int tw, int th, GLenum filter) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, to);
}

}  // namespace

struct RenderSystem::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  Engine& engine;
  bool ready = false;
  int width = 0, height = 0;
  Target scaled, msaa, capture;
  Target filtered{true};  // the scene before the edge filter
  bool msaaRefused = false, filterRefused = false;
  int maxSamples = 0;
  // Whether multisampled frames may be resolved straight into the window: OpenGL ES and WebGL
  // resolve only into a buffer of the very same format, and a window often has no alpha.
  bool windowTakesResolve = true;
  // Whether the window's depth buffer holds the 24 bits the scene needs.
  bool windowDepthEnough = true;
  AntiAliasing antiAliasing = AntiAliasing::Auto;
  bool software = false;
  GLuint edgeProgram = 0, edgeVao = 0;
  GLint edgeTexelAt = -1;  // the filter's uTexel

  // The layers kept between frames (see setLayerCache). The backdrop holds the 3D scene of the
  // last frame drawn through it (at the scene's resolution, in its lower-left part), the UI
  // layer the UI over transparent black.
  bool layersOn = true, layersRefused = false;
  GLuint layerProgram = 0;
  Target backdrop, uiLayer{true};
  bool backdropValid = false, uiLayerValid = false;
  uint64_t backdropHash = 0, uiLayerHash = 0;  // the frame hashes of what they hold
  std::vector<UiVertex> uiLayerVertices;       // the UI the layer holds
  uint64_t uiLayerGeneration = 0;              // of the glyph atlas it was drawn with
  std::vector<std::array<int, 4>> uiLayerCover;  // rectangles that hold every pixel of it
  std::vector<std::array<int, 4>> uiDirty;       // where this frame's UI differs from the layer's
  std::vector<std::array<int, 4>> uiCoverNow;    // the tiles this frame's UI covers
  uint64_t last3dHash = 0, lastFixedHash = 0, lastUiHash = 0;  // of the last frame drawn
  FrameScene frameScene;
  ScenePass scene;
  UiPass ui;
  RenderStats stats;
  bool hasFrame = false;

  // Portraits asked for and not drawn yet, and the names drawn (kept for the renderer's life).
  std::vector<PortraitRequest> portraitsPending;
  std::set<std::string, std::less<>> portraitsDone;
  Target portraitTarget;  // twice a slot's size each way: the picture is smoothed on the way in
  GLuint atlasFbo = 0;    // the sprite atlas as a target
  bool portraitsRefused = false;

  // Every enabled mesh renderer of `o` and its children, active or not.
  static void gatherSubject(GameObject& o, std::vector<MeshRenderer*>& out) {
    for (const auto& c : o.components())
      if (auto* m = dynamic_cast<MeshRenderer*>(c.get()); m && m->enabled()) out.push_back(m);
    for (GameObject* child : o.children()) gatherSubject(*child, out);
  }

  // The camera that fits the request's box into the picture: along the asked direction, as
  // near as keeps every corner of the box inside 94 % of the frame.
  static CameraView portraitCamera(const PortraitRequest& r, const Mat4& toWorld, float aspect) {
    const Vec3 centre = Vec3(toWorld * Vec4(r.boxCentreLocal, 1));
    Vec3 from = glm::mat3(toWorld) * r.viewFromLocal;
    from = glm::length(from) > 1e-4f ? glm::normalize(from) : Vec3(0, 0, -1);
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) {
      const Vec3 sign((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
      corners.push_back(Vec3(toWorld * Vec4(r.boxCentreLocal + sign * r.boxHalfLocal, 1)));
    }
    const Vec3 up = std::abs(from.y) > 0.98f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Quat rotation = math::lookRotation(-from, up);
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    radius = std::max(radius, 0.01f);
    auto at = [&](float distance) {
      return CameraView::make(centre + from * distance, rotation, r.fovYDegrees, aspect, distance * 0.05f,
                              distance + radius * 4);
    };
    auto fits = [&](const CameraView& v) {
      for (const Vec3& c : corners) {
        const Vec4 clip = v.viewProjection * Vec4(c, 1);
        if (clip.w <= 1e-4f) return false;
        if (std::abs(clip.x / clip.w) > 0.94f || std::abs(clip.y / clip.w) > 0.94f) return false;
      }
      return true;
    };
    float nearD = radius, farD = radius * 200;
    for (int i = 0; i < 32; ++i) {
      const float mid = 0.5f * (nearD + farD);
      (fits(at(mid)) ? farD : nearD) = mid;
    }
    return at(farD);
  }

  // Draws the pending portraits into their atlas slots (before the frame gathers its own
  // scene: the scene pass holds one scene at a time). True when any was drawn.
  bool drawPortraits(int level) {
    if (portraitsPending.empty()) return false;
    std::vector<PortraitRequest> pending;
    pending.swap(portraitsPending);
    const int w = SpriteLibrary::kPortraitWidth, h = SpriteLibrary::kPortraitHeight;
    if (!portraitsRefused && !portraitTarget.ensure(w * 2, h * 2, 0)) portraitsRefused = true;
    if (!portraitsRefused && !atlasFbo) {
      glGenFramebuffers(1, &atlasFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, atlasFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ui.spriteTexture(), 0);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) portraitsRefused = true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (portraitsRefused) {
      Log::warning("the driver refuses the portraits' targets; the cards keep their icons");
      return false;
    }
    QualityPreset quality = softwareQuality(qualityPreset(level));
    gl::DrawCounter notCounted;
    bool any = false;
    for (const PortraitRequest& r : pending) {
      GameObject* subject = r.subject.get();
      int x = 0, y = 0;
      if (!subject || ui.sprites().portraitSlot(r.sprite, &x, &y) < 0) continue;
      FrameScene alone;
      gatherSubject(*subject, alone.meshes);
      scene.collect(alone);
      CameraView view = portraitCamera(r, subject->transform().localToWorld(), static_cast<float>(w) / h);
      view.clearColor = false;
      SceneEnvironment env;
      env.sunShadows = false;
      // Lit from above the camera's left shoulder, whichever way the subject faces.
      const Vec3 toCamera = -view.forward;
      const Vec3 left = glm::normalize(glm::cross(toCamera, Vec3(0, 1, 0)) + Vec3(1e-4f));
      env.towardSun = glm::normalize(toCamera * 0.7f + Vec3(0, 1.1f, 0) + left * 0.5f);
      glBindFramebuffer(GL_FRAMEBUFFER, portraitTarget.fbo);
      glViewport(0, 0, w * 2, h * 2);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      scene.draw(view, env, quality, portraitTarget.fbo, w * 2, h * 2, notCounted);
      // The atlas keeps its rows top first (as the icons were painted), GL's target bottom
      // first: the picture is turned upright on the way.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, portraitTarget.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, atlasFbo);
      glBlitFramebuffer(0, 0, w * 2, h * 2, x, y + h, x + w, y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ui.sprites().portraitDrawn(r.sprite);
      portraitsDone.insert(r.sprite);
      any = true;
    }
    if (any) ui.spritesChanged();
    gl::invalidate(portraitTarget.fbo, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
    return any;
  }

  bool skipIdentical = true;
  bool redrawRequested = true;
  bool lastSkipped = false;
  uint64_t lastHash = 0;

  DynamicResolution dynamicMode = DynamicResolution::Auto;
  SceneScaleController scale;
  bool scaleActive = false;
  float fixedScale = 0;  // > 0: the scene always at this scale
  std::chrono::steady_clock::time_point lastDrawStart{};
  float lastPresentMs = 0;

  // The frames handed to the GPU and not known to be finished, oldest first.
  std::deque<GLsync> inFlight;
  // GPU timer queries, one per recent frame, read back a few frames later without waiting.
  static constexpr int kTimers = 4;
  bool timers = false;
  GLuint timerQueries[kTimers] = {};
  bool timerPending[kTimers] = {};
  bool timerCounts[kTimers] = {};  // the query timed a drawn frame (a skipped one's is read and dropped)
  int timerNext = 0;
  float gpuMs = 0;  // the latest frame the GPU has timed

  // Waits until fewer than `keep` + 1 frames are in flight; false (without waiting) where the
  // driver cannot block (the browser: WebGL allows no waiting), with frames still too many.
  bool waitForFrames(size_t keep) {
    while (inFlight.size() > keep) {
#ifdef __EMSCRIPTEN__
      const GLenum r = glClientWaitSync(inFlight.front(), 0, 0);
      if (r == GL_TIMEOUT_EXPIRED) return false;
#else
      GLenum r = GL_TIMEOUT_EXPIRED;
      // A second at a time: a fence that never signals (a lost context) must not hang the game.
      for (int i = 0; i < 5 && r == GL_TIMEOUT_EXPIRED; ++i)
        r = glClientWaitSync(inFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
#endif
      glDeleteSync(inFlight.front());
      inFlight.pop_front();
    }
    return true;
  }

  // Reads the timer queries that have their answer, newest last; never waits.
  void readTimers() {
    if (!timers) return;
    const bool spoiled = timingsDisjoint();
    for (int k = 1; k <= kTimers; ++k) {
      const int i = (timerNext + k) % kTimers;  // oldest first
      if (!timerPending[i]) continue;
      GLuint available = 0;
      glGetQueryObjectuiv(timerQueries[i], GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) break;  // later ones are not ready either
      GLuint64 ns = 0;
      queryResult(timerQueries[i], &ns);
      timerPending[i] = false;
      if (!spoiled && timerCounts[i]) gpuMs = static_cast<float>(static_cast<double>(ns) / 1e6);
    }
  }

  void releaseGlObjects() {
    while (!inFlight.empty()) {
      glDeleteSync(inFlight.front());
      inFlight.pop_front();
    }
    if (timers) glDeleteQueries(kTimers, timerQueries);
    scaled.release();
    msaa.release();
    capture.release();
    filtered.release();
    portraitTarget.release();
    if (atlasFbo) glDeleteFramebuffers(1, &atlasFbo);
    backdrop.release();
    uiLayer.release();
    if (layerProgram) glDeleteProgram(layerProgram);
    if (edgeProgram) glDeleteProgram(edgeProgram);
    if (edgeVao) glDeleteVertexArrays(1, &edgeVao);
  }

  // The method the quality level's anti-aliasing uses on this driver.
  AntiAliasing method() const {
    if (antiAliasing != AntiAliasing::Auto) return antiAliasing;
    return software && edgeProgram ? AntiAliasing::EdgeFilter : AntiAliasing::Multisample;
  }

  // The filtered scene into the bound target, stretched over `width` x `height` if it was drawn smaller.
  void drawEdgeFilter(int sw, int sh, int width, int height, gl::DrawCounter& counter) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(edgeProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, filtered.color);
    glUniform2f(edgeTexelAt, 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
    glBindVertexArray(edgeVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    counter.drawCalls++;
  }

  // The UI layer over the bound target, only where it holds something (a HUD leaves most of
  // the screen to the scene).
  void composeUiLayer(gl::DrawCounter& counter) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(layerProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiLayer.color);
    glBindVertexArray(edgeVao);
    for (const auto& r : uiLayerCover) {
      glScissor(r[0], r[1], r[2], r[3]);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      counter.drawCalls++;
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // The part of the scene's view (sw x sh pixels, GL's way) that the moved meshes covered or
  // cover, with the shadows they cast; false where that cannot be bounded well (a mesh at or
  // behind the camera's plane, a low sun) or is nearly all of the view anyway (then it is drawn whole).
  bool movedRegion(const CameraView& view, const std::vector<Vec4>& moved, bool movedCaster, const SceneEnvironment& env,
                   bool shadows, int sw, int sh, int* region) const {
    Vec2 lo(1e30f), hi(-1e30f);
    auto add = [&](const Vec3& c, float r) {
      for (int i = 0; i < 8; ++i) {
        const Vec4 p = view.viewProjection * Vec4(c + Vec3(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r), 1);
        if (p.w <= 1e-3f) return false;
        lo = glm::min(lo, Vec2(p) / p.w);
        hi = glm::max(hi, Vec2(p) / p.w);
      }
      return true;
    };
    const Vec3 down = -env.towardSun;
    const bool shadowsMove = movedCaster && shadows && env.sunShadows;
    if (shadowsMove && down.y > -0.25f) return false;
    const float floorY = scene.lowestCentre();
    for (const Vec4& m : moved) {
      const Vec3 c(m);
      if (!add(c, m.w)) return false;
      if (!shadowsMove) continue;
      // Its shadow: the sphere carried along the light down to the lowest mesh, a little wider
      // for the softened edge.
      const float along = std::max(c.y + m.w - floorY, 0.0f) / -down.y;
      for (int k = 1; k <= 4; ++k)
        if (!add(c + down * (along * static_cast<float>(k) / 4), m.w * 1.25f + 0.3f)) return false;
    }
    const int x0 = std::clamp(static_cast<int>(std::floor((lo.x * 0.5f + 0.5f) * sw)) - 2, 0, sw);
    const int x1 = std::clamp(static_cast<int>(std::ceil((hi.x * 0.5f + 0.5f) * sw)) + 2, 0, sw);
    const int y0 = std::clamp(static_cast<int>(std::floor((lo.y * 0.5f + 0.5f) * sh)) - 2, 0, sh);
    const int y1 = std::clamp(static_cast<int>(std::ceil((hi.y * 0.5f + 0.5f) * sh)) + 2, 0, sh);
    region[0] = x0, region[1] = y0, region[2] = std::max(x1 - x0, 0), region[3] = std::max(y1 - y0, 0);
    return static_cast<long>(region[2]) * region[3] < static_cast<long>(sw) * sh * 85 / 100;
  }

  int warmedKey = -1;  // the quality level and look the programs were last tried for
  // The frame that tried everything waits for the GPU before it ends: a software renderer
  // compiles part of that code as it draws, and with frames in flight the wait would otherwise
  // fall on the frame two later, in the middle of the level's start.
  bool finishAfterPresent = false;
  int glyphsWarmedFor = -2;  // the scene whose texts' glyphs were put in the atlas at its start
  void warmUp(const QualityPreset& quality, const SceneEnvironment& env, GLuint sceneTarget, GLuint finalFbo,
              gl::DrawCounter& counter) {
    scene.warmUp(quality, env.sunShadows, sceneTarget, counter);
    if (dynamicOn(quality) && sceneTarget != scaled.fbo && scaled.ensure(width, height, 0))
      scene.warmUp(quality, env.sunShadows, scaled.fbo, counter);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    glViewport(0, 0, width, height);
    ui.warmUp(counter);
    // The kept layers' paths (a frame of a still level takes them within its first second): the
    // backdrop's copy onto the frame, the UI drawn into its layer and laid over. Over one pixel
    // the frame then draws over; the layers hold nothing yet.
    backdropValid = uiLayerValid = false;
    if (!layersOn || layersRefused) return;
    if (backdrop.ensure(width, height, 0)) {
      if (sceneTarget != scaled.fbo) scene.warmUp(quality, env.sunShadows, backdrop.fbo, counter);
      // A part redrawn is cleared through the scissor: a software renderer draws that clear.
      glBindFramebuffer(GL_FRAMEBUFFER, backdrop.fbo);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      blit(backdrop.fbo, finalFbo, 1, 1, 1, 1, GL_NEAREST);
      blit(backdrop.fbo, finalFbo, 1, 1, 1, 1, GL_LINEAR);
    }
    if (layerProgram && uiLayer.ensure(width, height, 0)) {
      glBindFramebuffer(GL_FRAMEBUFFER, uiLayer.fbo);
      glViewport(0, 0, width, height);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      ui.warmUp(counter);
      glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
      const auto cover = uiLayerCover;
      uiLayerCover = {{0, 0, 1, 1}};
      composeUiLayer(counter);  // transparent: the pixel stays as it was
      uiLayerCover = cover;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
  }

  // The shadows of the levels above 2 as a software renderer draws them: the four-tap filter
  // and a map of at most 1024 texels a side, out to the level's own distance. A software
  // renderer runs every tap of the wide filters for every pixel (it cannot skip the taps of a
  // pixel away from an edge as a GPU does), which made the top level cost several times the
  // middle one for a softer edge.
  QualityPreset softwareQuality(const QualityPreset& q) const {
    QualityPreset out = q;
    if (software && out.shadowMapSize > 0) {
      out.shadowFilterTaps = std::min(out.shadowFilterTaps, 4);
      out.shadowMapSize = std::min(out.shadowMapSize, 1024);
    }
    return out;
  }

  bool dynamicOn(const QualityPreset& q) const {
    return dynamicMode == DynamicResolution::On || (dynamicMode == DynamicResolution::Auto && q.dynamicResolution);
  }

  // Draws the frame into `finalFbo` (0 = the window). Returns false when it was skipped as
  // identical to the last one (only the window's frames are ever skipped).
  bool draw(GLuint finalFbo) {
    if (!ready || width <= 0 || height <= 0) return false;
    const bool toWindow = finalFbo == 0;
    const DisplaySystem* display = engine.findSystem<DisplaySystem>();
    const int level = display ? display->qualityLevel() : 2;
    const QualityPreset& quality = qualityPreset(level);

    if (drawPortraits(level)) redrawRequested = true;
    frameScene.gather(engine);
    if (toWindow && engine.scenes().activeBuildIndex() != glyphsWarmedFor) {
      glyphsWarmedFor = engine.scenes().activeBuildIndex();
      ui.warmGlyphs(engine, width, height);
    }
    ui.prepare(engine, frameScene.texts, width, height);
    scene.collect(frameScene);
    const SceneEnvironment env = SceneEnvironment::from(frameScene);

    // Without a camera there is no 3D scene to scale.
    const bool dynamic = toWindow && fixedScale <= 0 && dynamicOn(quality) && !frameScene.cameras.empty();
    if (dynamic != scaleActive) {
      scaleActive = dynamic;
      scale.reset();
    }
    float sceneScale = fixedScale > 0 && !frameScene.cameras.empty() ? fixedScale : dynamic ? scale.scale() : 1.0f;
    int sw = std::max(1, static_cast<int>(std::lround(width * sceneScale)));
    int sh = std::max(1, static_cast<int>(std::lround(height * sceneScale)));
    // The scaled target keeps the window's size and the scene takes its lower-left part: a
    // change of scale reallocates nothing (a software renderer stalls on new buffers).
    if ((sw != width || sh != height) && !scaled.ensure(width, height, 0)) {
      Log::error("the scaled scene target is refused by the driver; drawing at full resolution");
      scale.setFloor(1);
      sceneScale = 1, sw = width, sh = height;
    }

    std::vector<CameraView> views;
    for (Camera* cam : frameScene.cameras) {
      const float aspect = cam->hasRequestedAspect() ? cam->aspect() : static_cast<float>(width) / height;
      CameraView view = CameraView::make(cam->transform().position(), cam->transform().rotation(),
                                         cam->fieldOfViewDegrees, aspect, cam->nearClip, cam->farClip);
      view.background = cam->backgroundColor;
      view.cullingMask = cam->cullingMask;
      view.shadows = cam->shadows;
      view.clearColor = views.empty();
      if (cam->partialViewport()) {
        // The camera's rectangle is top-left based like the canvas; GL counts from the bottom.
        // In the scene's own pixels (which the dynamic scale may make fewer than the window's).
        const Vec4 r = glm::clamp(cam->viewportRect, Vec4(0), Vec4(1));
        view.viewportX = static_cast<int>(std::lround(r.x * sw));
        view.viewportWidth = std::max(1, static_cast<int>(std::lround(r.z * sw)));
        view.viewportHeight = std::max(1, static_cast<int>(std::lround(r.w * sh)));
        view.viewportY = sh - static_cast<int>(std::lround(r.y * sh)) - view.viewportHeight;
        if (!cam->hasRequestedAspect()) view = withAspect(view, cam, static_cast<float>(view.viewportWidth) / view.viewportHeight);
      }
      if (cam->mirrored) {
        view.mirrored = true;
        view.projection = glm::scale(Mat4(1), Vec3(-1, 1, 1)) * view.projection;
        view.viewProjection = view.projection * view.view;
      }
      views.push_back(view);
    }

    // What the frame shows, hashed in parts: the 3D scene's setting (sizes, views, light, world
    // texts), the meshes, the UI. Frames with equal hashes look the same.
    const bool forced = redrawRequested;
    FrameHash h3;
    {
      const int dims[] = {width, height, sw, sh, std::clamp(level, 0, kQualityLevelCount - 1), static_cast<int>(method())};
      h3.add(dims, sizeof dims);
      for (const CameraView& v : views) {
        h3.add(&v.viewProjection, sizeof v.viewProjection);
        const float b[] = {v.background.r, v.background.g, v.background.b, v.nearClip, v.farClip};
        h3.add(b, sizeof b);
        const int port[] = {v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight, v.mirrored ? 1 : 0,
                            static_cast<int>(v.cullingMask), v.shadows ? 1 : 0};
        h3.add(port, sizeof port);
      }
      env.hash(h3);
      ui.hashWorldText(h3);
    }
    const uint64_t fixedHash = h3.value;  // all of the 3D scene but the meshes
    scene.hash(h3);
    FrameHash hu;
    ui.hashUi(hu);
    if (toWindow) {
      FrameHash h;
      h.addValue(h3.value);
      h.addValue(hu.value);
      lastSkipped = skipIdentical && hasFrame && !redrawRequested && h.value == lastHash;
      lastHash = h.value;
      if (lastSkipped) {
        stats.framesSkipped++;
        return false;
      }
      redrawRequested = false;
    }

    const AntiAliasing aa = quality.msaaSamples > 0 ? method() : AntiAliasing::Off;
    int samples = aa == AntiAliasing::Multisample ? std::min(quality.msaaSamples, maxSamples) : 0;
    if (samples < 2 || msaaRefused) samples = 0;
    if (samples > 0 && !msaa.ensure(sw, sh, samples)) {
      Log::warning("multisampled frame buffer refused by the driver; anti-aliasing is off");
      msaaRefused = true;
      samples = 0;
    }
    bool edge = aa == AntiAliasing::EdgeFilter && edgeProgram && !filterRefused;
    if (edge && !filtered.ensure(sw, sh, 0)) {
      Log::warning("the edge filter's frame buffer is refused by the driver; anti-aliasing is off");
      filterRefused = true;
      edge = false;
    }
    const bool scaledScene = sw != width || sh != height;
    QualityPreset sceneQuality = softwareQuality(quality);
    if (sceneQuality.shadowMapSize > 0 && sceneScale < 1) sceneQuality.shadowMapSize = shadowMapSizeAt(sceneQuality, sceneScale);
    // A window whose depth buffer is too coarse for the scene (a browser may give 16 bits: the
    // road and the ground under it would fight) has the scene drawn into a buffer of our own.
    const bool ownBuffer = scaledScene || (toWindow && !windowDepthEnough && !edge && samples == 0 && scaled.ensure(width, height, 0));

    // The kept layers. A frame whose 3D scene has not changed since the backdrop was drawn
    // takes it from there; one where only some meshes moved since the frame before (which the
    // backdrop holds) redraws the backdrop where they were and are. The scene goes through the
    // backdrop while it stays still or only moves in part, straight into the frame otherwise
    // (a moving camera: a level). Without samples or the edge filter only.
    const int warmKey = (engine.scenes().activeBuildIndex() + 1) * 1024 + std::clamp(level, 0, kQualityLevelCount - 1) * 64 +
                        static_cast<int>(method()) * 4 + (env.sunShadows ? 2 : 0) + (env.sky ? 1 : 0);
    const bool warming = toWindow && !views.empty() && warmKey != warmedKey;
    // (A frame drawn with the layers off leaves them as they are: each still holds what its hash says.)
    if (forced || layersRefused) backdropValid = uiLayerValid = false;
    std::vector<Vec4> moved;
    bool movedCaster = false;
    const bool placedOnly = scene.placementChanges(moved, movedCaster) && fixedHash == lastFixedHash;
    lastFixedHash = fixedHash;
    LayerUse sceneLayer = LayerUse::Drawn;
    bool throughBackdrop = false;
    int region[4] = {0, 0, 0, 0};
    if (layersOn && !layersRefused && samples == 0 && !edge && !views.empty() && !warming) {
      if (backdropValid && h3.value == backdropHash) {
        sceneLayer = LayerUse::Kept;
      } else if (placedOnly && backdropValid && backdropHash == last3dHash && views.size() == 1 &&
                 views[0].viewportWidth == 0 &&
                 movedRegion(views[0], moved, movedCaster, env, sceneQuality.shadowMapSize > 0, sw, sh, region)) {
        sceneLayer = LayerUse::Part;
      }
      throughBackdrop = sceneLayer != LayerUse::Drawn || h3.value == last3dHash || placedOnly;
      if (throughBackdrop && !backdrop.ensure(width, height, 0)) {
        Log::warning("the renderer's layer buffer is refused by the driver; every frame is drawn in full");
        layersRefused = true;
        throughBackdrop = false;
        sceneLayer = LayerUse::Drawn;
      }
    }
    last3dHash = h3.value;
    const GLuint sceneTarget = edge ? filtered.fbo : samples > 0 ? msaa.fbo : throughBackdrop ? backdrop.fbo : ownBuffer ? scaled.fbo : finalFbo;

    // A scene drawn smaller gets a smaller shadow map with it: shadow texels per pixel of the
    // picture stay about as at full resolution, and so does the look, at a fraction of the
    // memory each frame clears, writes and reads. In powers of two (the nearest, at least 256)
    // or the level's own size: a software renderer compiles its texture reads anew for a map
    // whose size is, or stops being, a power of two, a hitch of a few hundred milliseconds.

    gl::DrawCounter counter;
    // The first frame of a scene with a camera (a level's first frame, the menu's), or the first
    // at another quality level, builds and tries every program and state the scene may come to
    // use, in each target it may draw into: no hitch later when a lamp comes into view or the
    // scale first drops. That frame takes the time instead, while the level is being shown.
    if (warming) {
      warmedKey = warmKey;
      finishAfterPresent = true;
      gl::DrawCounter notCounted;  // the frame's figures are those of what it shows
      warmUp(sceneQuality, env, sceneTarget, finalFbo, notCounted);
      // Where the dynamic scale may draw the scene smaller: the whole scene once as such a
      // frame draws it at the scale's floor (with the smallest shadow map it will have), into
      // the scaled target and stretched onto the window, as a software renderer compiles the
      // code of that path again (another target, another map, another stretch).
      const float lowest = scale.floor();
      const int ww = std::max(1, static_cast<int>(std::lround(width * lowest)));
      const int wh = std::max(1, static_cast<int>(std::lround(height * lowest)));
      if (dynamicOn(quality) && sceneTarget != scaled.fbo && scaled.ensure(width, height, 0)) {
        QualityPreset low = softwareQuality(quality);
        if (low.shadowMapSize > 0) low.shadowMapSize = shadowMapSizeAt(low, lowest);
        for (const CameraView& view : views) scene.draw(view, env, low, scaled.fbo, ww, wh, notCounted);
        blit(scaled.fbo, finalFbo, ww, wh, width, height, GL_LINEAR);
      }
    }
    if (views.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
      glViewport(0, 0, sw, sh);
      glClearColor(0.06f, 0.07f, 0.09f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (sceneLayer != LayerUse::Kept)
      for (const CameraView& view : views) {
        const bool part = sceneLayer == LayerUse::Part;
        scene.draw(view, env, sceneQuality, sceneTarget, sw, sh, counter, part ? region : nullptr, part ? &moved : nullptr);
        if (part) {
          glEnable(GL_SCISSOR_TEST);
          glScissor(region[0], region[1], region[2], region[3]);
        }
        ui.drawWorldText(view, env, counter);
        glDisable(GL_SCISSOR_TEST);
      }

    // Into the final target: filter the edges (stretching a scaled scene on the way), or
    // resolve the samples once, or stretch a scaled scene.
    if (edge) {
      gl::invalidate(filtered.fbo, {GL_DEPTH_ATTACHMENT});
      glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
      drawEdgeFilter(sw, sh, width, height, counter);
    } else if (samples > 0) {
      // Through a plain buffer of the samples' own format where the window cannot take them.
      if (scaledScene || (toWindow && !windowTakesResolve && scaled.ensure(width, height, 0))) {
        blit(msaa.fbo, scaled.fbo, sw, sh, sw, sh, GL_NEAREST);
        gl::invalidate(msaa.fbo, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
        blit(scaled.fbo, finalFbo, sw, sh, width, height, scaledScene ? GL_LINEAR : GL_NEAREST);
        gl::invalidate(scaled.fbo, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
      } else {
        blit(msaa.fbo, finalFbo, sw, sh, width, height, GL_NEAREST);
        gl::invalidate(msaa.fbo, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
      }
    } else if (throughBackdrop) {
      blit(backdrop.fbo, finalFbo, sw, sh, width, height, scaledScene ? GL_LINEAR : GL_NEAREST);
      backdropValid = true;
      backdropHash = h3.value;
    } else if (ownBuffer) {
      blit(scaled.fbo, finalFbo, sw, sh, width, height, scaledScene ? GL_LINEAR : GL_NEAREST);
      gl::invalidate(scaled.fbo, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT});
    }
    // The UI: from its layer while it stays as it was; redrawn into the layer where it changed
    // when that is a small part of it (a HUD's readouts); into the layer whole once it has held
    // still for a frame; straight into the frame otherwise (while it changes all over).
    LayerUse uiUse = LayerUse::Drawn;
    // A layer pays where the UI stacks up (a menu's cards and dialogs over its panels): laying
    // it over costs a pass over the tiles it covers, drawing it a pass over every widget's pixels.
    // A sparse HUD is cheaper drawn straight.
    int uiRect[4];
    long uiCover = 0;
    if (layersOn && !layersRefused && layerProgram && ui.uiBounds(width, height, uiRect)) {
      ui.coverRects(width, height, uiCoverNow);
      for (const auto& r : uiCoverNow) uiCover += static_cast<long>(r[2]) * r[3];
    }
    if (uiCover > 0 && ui.drawnArea() > 1.5 * static_cast<double>(uiCover)) {
      const bool sized = uiLayer.width == width && uiLayer.height == height;
      const bool same = uiLayerValid && sized && ui.atlasGeneration() == uiLayerGeneration;
      bool part = same && hu.value != uiLayerHash && ui.differenceFrom(uiLayerVertices, width, height, uiDirty);
      if (part) {
        long area = 0;
        for (const auto& r : uiDirty) area += static_cast<long>(r[2]) * r[3];
        part = area * 3 < static_cast<long>(uiRect[2]) * uiRect[3];
      }
      if (same && hu.value == uiLayerHash) {
        uiUse = LayerUse::Kept;
      } else if (part || hu.value == lastUiHash) {
        if (uiLayer.ensure(width, height, 0)) {
          glBindFramebuffer(GL_FRAMEBUFFER, uiLayer.fbo);
          glViewport(0, 0, width, height);
          glClearColor(0, 0, 0, 0);
          if (part) {
            glEnable(GL_SCISSOR_TEST);
            for (const auto& r : uiDirty) {
              glScissor(r[0], r[1], r[2], r[3]);
              glClear(GL_COLOR_BUFFER_BIT);
            }
          } else {
            glClear(GL_COLOR_BUFFER_BIT);
          }
          ui.drawUi(width, height, counter, part ? &uiDirty : nullptr);
          glDisable(GL_SCISSOR_TEST);
          gl::invalidate(uiLayer.fbo, {GL_DEPTH_ATTACHMENT});
          uiLayerVertices = ui.vertices();
          uiLayerGeneration = ui.atlasGeneration();
          uiLayerCover = uiCoverNow;
          uiLayerValid = true;
          uiLayerHash = hu.value;
          uiUse = part ? LayerUse::Part : LayerUse::Kept;
        } else {
          Log::warning("the renderer's layer buffer is refused by the driver; every frame is drawn in full");
          layersRefused = true;
        }
      }
    }
    lastUiHash = hu.value;
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    if (uiUse != LayerUse::Drawn) composeUiLayer(counter);
    else ui.drawUi(width, height, counter);
    // The window's depth is not needed once the frame is complete.
    gl::invalidate(finalFbo, {GL_DEPTH_ATTACHMENT});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    stats.drawCalls = counter.drawCalls;
    stats.instances = counter.instances;
    stats.triangles = counter.triangles;
    stats.meshRenderers = static_cast<int>(scene.collectedCount());
    stats.cameras = static_cast<int>(views.size());
    stats.width = width;
    stats.height = height;
    stats.sceneWidth = sw;
    stats.sceneHeight = sh;
    stats.sceneScale = sceneScale;
    stats.msaaSamples = samples;
    stats.edgeFilter = edge;
    stats.shadowMapSize = sceneQuality.shadowMapSize;
    stats.sceneLayer = sceneLayer;
    stats.uiLayer = uiUse;
    if (toWindow) stats.frames++;
    hasFrame = true;
    return true;
  }
};

RenderSystem::RenderSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

RenderSystem::~RenderSystem() {
  if (makeCurrent) makeCurrent();
  if (impl_->ready) impl_->releaseGlObjects();
}

bool RenderSystem::init(std::string* error) {
  glGetIntegerv(GL_MAX_SAMPLES, &impl_->maxSamples);
#ifdef SPOTON_GLES
  {
    GLint bits[4] = {0, 0, 0, 0};
    const GLenum sizes[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int i = 0; i < 4; ++i) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, sizes[i], &bits[i]);
    impl_->windowTakesResolve = bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8;
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    impl_->windowDepthEnough = depthBits >= 24;
    if (!impl_->windowDepthEnough)
      Log::info("the window's depth buffer has " + std::to_string(depthBits) + " bits; the 3D scene is drawn into a buffer of 24");
  }
#endif
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
    const std::string renderer = name;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
      if (renderer.find(soft) != std::string::npos) impl_->software = true;
  }
  {
    std::string why;
    impl_->edgeProgram = gl::buildProgram("edge filter", shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment, &why);
    if (!impl_->edgeProgram) {
      Log::error("the edge filter failed to build; multisampling smooths the edges: " + why);
    } else {
      glUseProgram(impl_->edgeProgram);
      glUniform1i(glGetUniformLocation(impl_->edgeProgram, "uScene"), 0);  // texture unit 0, always
      impl_->edgeTexelAt = glGetUniformLocation(impl_->edgeProgram, "uTexel");
      glUseProgram(0);
    }
    glGenVertexArrays(1, &impl_->edgeVao);
    impl_->layerProgram = gl::buildProgram("layer", shaders::kEdgeFilterVertex, shaders::kLayerFragment, &why);
    if (!impl_->layerProgram) {
      Log::error("the layer program failed to build; the UI is drawn in full every frame: " + why);
    } else {
      glUseProgram(impl_->layerProgram);
      glUniform1i(glGetUniformLocation(impl_->layerProgram, "uLayer"), 0);
      glUseProgram(0);
    }
  }
  if (!impl_->scene.init(error)) return false;
  if (!impl_->ui.init(error)) return false;
  impl_->timers = driverHasTimerQueries();
  if (impl_->timers) {
    glGenQueries(Impl::kTimers, impl_->timerQueries);
    while (glGetError() != GL_NO_ERROR) impl_->timers = false;
  }
  impl_->stats.gpuTimer = impl_->timers;
  impl_->ready = true;
  return true;
}

void RenderSystem::render() {
  if (makeCurrent) makeCurrent();
  Impl& d = *impl_;
  using Clock = std::chrono::steady_clock;
  // No more than kMaxFramesInFlight frames queued: this one waits for the one before the last.
  const Clock::time_point waitStart = Clock::now();
  if (!d.waitForFrames(kMaxFramesInFlight - 1)) {
    // The browser cannot wait: the frame is left out and the window keeps the last one.
    d.redrawRequested = true;
    d.stats.framesSkipped++;
    d.lastSkipped = true;
    return;
  }
  const Clock::time_point start = Clock::now();
  d.stats.fenceWaitMs = std::chrono::duration<float, std::milli>(start - waitStart).count();
  d.readTimers();
  d.stats.gpuMs = d.gpuMs;
  // The dynamic scale holds the frame time: the interval since the last drawn frame began
  // (game logic, drawing, the swap and the wait above for the GPU to catch up), or the GPU's
  // own time for a frame where that is longer (a GPU that runs behind by a frame or two).
  // When the swap waits for the display, that wait is not work and is left out.
  if (d.lastDrawStart != Clock::time_point{}) {
    float ms = std::chrono::duration<float, std::milli>(start - d.lastDrawStart).count();
    if (presentWaitsForDisplay) ms -= d.lastPresentMs;
    ms = std::max(ms, d.gpuMs);
    d.stats.frameCostMs = ms;
    if (d.scaleActive && ms < 250) d.scale.addFrame(ms);  // longer: a load or a stall, not the steady cost
  }
  const int timer = d.timerNext;
  const bool timing = d.timers && !d.timerPending[timer];
  if (timing) glBeginQuery(kTimeElapsed, d.timerQueries[timer]);
  const bool drawn = d.draw(0);
  if (timing) {
    glEndQuery(kTimeElapsed);
    // A skipped frame drew nothing: its figure would say nothing of a frame's cost, so it is
    // dropped when read. It is still read before the query is begun again: a browser's GL
    // (ANGLE) loses the whole context when a query is reused while its last answer is pending,
    // which a menu that skips most frames did within seconds.
    d.timerPending[timer] = true;
    d.timerCounts[timer] = drawn;
    d.timerNext = (timer + 1) % Impl::kTimers;
  }
  d.lastDrawStart = drawn ? start : Clock::time_point{};
  if (!drawn) return;
  const Clock::time_point beforePresent = Clock::now();
  if (present) present();
  d.lastPresentMs = std::chrono::duration<float, std::milli>(Clock::now() - beforePresent).count();
  if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) d.inFlight.push_back(fence);
  d.stats.framesInFlight = static_cast<int>(d.inFlight.size());
  if (d.finishAfterPresent) {
    d.finishAfterPresent = false;
    d.waitForFrames(0);
    d.lastDrawStart = {};  // that wait is the level's start, not a frame's cost
  }
}

void RenderSystem::setDrawableSize(int width, int height) {
  impl_->width = std::max(width, 0);
  impl_->height = std::max(height, 0);
}
int RenderSystem::drawableWidth() const { return impl_->width; }
int RenderSystem::drawableHeight() const { return impl_->height; }

void RenderSystem::renderNow() {
  if (makeCurrent) makeCurrent();
  impl_->redrawRequested = true;
  if (impl_->draw(0) && present) present();
}
bool RenderSystem::hasFrame() const { return impl_->hasFrame; }
void RenderSystem::finish() {
  if (makeCurrent) makeCurrent();
  glFinish();
}
const RenderStats& RenderSystem::stats() const { return impl_->stats; }

void RenderSystem::setSkipIdenticalFrames(bool on) { impl_->skipIdentical = on; }
bool RenderSystem::lastFrameSkipped() const { return impl_->lastSkipped; }
void RenderSystem::requestRedraw() { impl_->redrawRequested = true; }

void RenderSystem::setDynamicResolution(DynamicResolution mode) { impl_->dynamicMode = mode; }
void RenderSystem::setSceneScaleFloor(float floor) { impl_->scale.setFloor(floor); }
void RenderSystem::setFrameTimeGoalMs(float ms) { impl_->scale.setGoalMs(ms); }
float RenderSystem::sceneScaleFloor() const { return impl_->scale.floor(); }
float RenderSystem::frameTimeGoalMs() const { return impl_->scale.goalMs(); }
void RenderSystem::pauseFrameClock() { impl_->lastDrawStart = {}; }
void RenderSystem::setFixedSceneScale(float scale) {
  impl_->fixedScale = std::isfinite(scale) && scale > 0 ? std::clamp(scale, SceneScaleController::kMinFloor, 1.0f) : 0.0f;
}
void RenderSystem::setAntiAliasing(AntiAliasing method) { impl_->antiAliasing = method; }
void RenderSystem::setLayerCache(bool on) { impl_->layersOn = on; }
bool RenderSystem::softwareRenderer() const { return impl_->software; }

bool RenderSystem::requestPortrait(const PortraitRequest& request) {
  Impl& d = *impl_;
  if (d.portraitsDone.count(request.sprite)) return true;
  if (!d.ui.sprites().definePortrait(request.sprite, request.fallbackSprite)) {
    Log::warning("no portrait slot for \"" + request.sprite + "\"; it shows its icon");
    return false;
  }
  std::erase_if(d.portraitsPending, [&](const PortraitRequest& r) { return r.sprite == request.sprite; });
  d.portraitsPending.push_back(request);
  return true;
}

bool RenderSystem::portraitDrawn(const std::string& sprite) const { return impl_->portraitsDone.count(sprite) > 0; }

bool requestPortrait(Engine& engine, const PortraitRequest& request) {
  RenderSystem* r = engine.findSystem<RenderSystem>();
  return r && r->requestPortrait(request);
}

bool portraitDrawn(Engine& engine, const std::string& sprite) {
  const RenderSystem* r = engine.findSystem<RenderSystem>();
  return r && r->portraitDrawn(sprite);
}

bool RenderSystem::readFrame(RgbaImage& out, std::string* error) {
  if (makeCurrent) makeCurrent();
  Impl& d = *impl_;
  if (!d.hasFrame) {
    if (error) *error = "no frame has been drawn yet";
    return false;
  }
  const int w = d.width, h = d.height;
  if (w <= 0 || h <= 0 || !d.capture.ensure(w, h, 0)) {
    if (error) *error = "the screenshot target could not be made";
    return false;
  }
  const RenderStats kept = d.stats;  // the figures stay those of the shown frame
  d.draw(d.capture.fbo);
  d.stats = kept;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.capture.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.width = w;
  out.height = h;
  out.pixels.resize(rows.size());
  // GL's rows run bottom to top.
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride, &out.pixels[static_cast<size_t>(y) * stride]);
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return true;
}

}  // namespace engine
