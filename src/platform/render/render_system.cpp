#include "platform/render/render_system.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/app/camera.h"
#include "platform/app/display_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/render/quality_presets.h"
#include "platform/render/scene_pass.h"
#include "platform/render/ui_pass.h"

namespace engine {

struct RenderSystem::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  Engine& engine;
  bool ready = false;
  int width = 0, height = 0;
  int targetWidth = 0, targetHeight = 0, targetSamples = -1;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int maxSamples = 0;
  ScenePass scene;
  UiPass ui;
  RenderStats stats;
  bool hasFrame = false;

  void deleteTargets() {
    GLuint fbos[] = {resolveFbo, msaaFbo};
    glDeleteFramebuffers(2, fbos);
    glDeleteTextures(1, &resolveColor);
    GLuint rbos[] = {resolveDepth, msaaColor, msaaDepth};
    glDeleteRenderbuffers(3, rbos);
    resolveFbo = resolveColor = resolveDepth = msaaFbo = msaaColor = msaaDepth = 0;
  }

  void ensureTargets(int w, int h, int samples) {
    samples = std::min(samples, maxSamples);
    if (samples < 2) samples = 0;
    if (w == targetWidth && h == targetHeight && samples == targetSamples) return;
    deleteTargets();
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::error("the off-screen frame buffer is incomplete; the picture may be missing");
    if (samples > 0) {
      glGenFramebuffers(1, &msaaFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
      glGenRenderbuffers(1, &msaaColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
      glGenRenderbuffers(1, &msaaDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("multisampled frame buffer refused by the driver; anti-aliasing is off");
        glDeleteFramebuffers(1, &msaaFbo);
        msaaFbo = 0;
        samples = 0;
      }
    }
    targetWidth = w;
    targetHeight = h;
    targetSamples = samples;
  }

  void draw() {
    if (!ready || width <= 0 || height <= 0) return;
    const DisplaySystem* display = engine.findSystem<DisplaySystem>();
    const QualityPreset& quality = qualityPreset(display ? display->qualityLevel() : 2);
    ensureTargets(width, height, quality.msaaSamples);
    gl::DrawCounter counter;

    ui.prepare(engine, width, height);
    scene.collect(engine);
    const SceneEnvironment env = SceneEnvironment::from(engine);
    const GLuint target = msaaFbo ? msaaFbo : resolveFbo;

    const auto cameras = Camera::allCameras();
    if (cameras.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, width, height);
      glClearColor(0.06f, 0.07f, 0.09f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool first = true;
    for (Camera* cam : cameras) {
      const float aspect = cam->hasRequestedAspect() ? cam->aspect() : static_cast<float>(width) / height;
      CameraView view = CameraView::make(cam->transform().position(), cam->transform().rotation(),
                                         cam->fieldOfViewDegrees, aspect, cam->nearClip, cam->farClip);
      view.background = cam->backgroundColor;
      view.clearColor = first;
      scene.draw(view, env, quality, target, width, height, counter);
      ui.drawWorldText(view, env, counter);
      first = false;
    }
    if (msaaFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    ui.drawUi(width, height, counter);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    stats.drawCalls = counter.drawCalls;
    stats.instances = counter.instances;
    stats.triangles = counter.triangles;
    stats.meshRenderers = static_cast<int>(scene.collectedCount());
    stats.cameras = static_cast<int>(cameras.size());
    stats.width = width;
    stats.height = height;
    stats.msaaSamples = targetSamples;
    stats.shadowMapSize = quality.shadowMapSize;
    stats.frames++;
    hasFrame = true;
  }
};

RenderSystem::RenderSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

RenderSystem::~RenderSystem() {
  if (impl_->ready) impl_->deleteTargets();
}

bool RenderSystem::init(std::string* error) {
  glGetIntegerv(GL_MAX_SAMPLES, &impl_->maxSamples);
  if (!impl_->scene.init(error)) return false;
  if (!impl_->ui.init(error)) return false;
  impl_->ready = true;
  return true;
}

void RenderSystem::render() {
  impl_->draw();
  if (impl_->hasFrame && present) present();
}

void RenderSystem::setDrawableSize(int width, int height) {
  impl_->width = std::max(width, 0);
  impl_->height = std::max(height, 0);
}
int RenderSystem::drawableWidth() const { return impl_->width; }
int RenderSystem::drawableHeight() const { return impl_->height; }

void RenderSystem::renderNow() { impl_->draw(); }
bool RenderSystem::hasFrame() const { return impl_->hasFrame; }
void RenderSystem::finish() { glFinish(); }
const RenderStats& RenderSystem::stats() const { return impl_->stats; }

bool RenderSystem::readFrame(RgbaImage& out, std::string* error) {
  if (!impl_->hasFrame) {
    if (error) *error = "no frame has been drawn yet";
    return false;
  }
  const int w = impl_->targetWidth, h = impl_->targetHeight;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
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
