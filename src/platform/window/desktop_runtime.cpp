#include "platform/window/desktop_runtime.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <typeindex>

#include "platform/audio/audio_system.h"
#include "platform/audio_sdl/builtin_clips.h"
#include "platform/audio_sdl/internal/sdl_audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render_system.h"
#include "platform/window/sdl_window_system.h"

namespace engine {

bool DesktopRuntime::open(Engine& engine, const DesktopOptions& options, std::string* error) {
  registerBuiltInClips();
  if (isOpen(engine)) return true;

  auto window = std::make_unique<SdlWindowSystem>(engine, options);
  if (!window->open(error)) return false;
  // Declared after the window, so if init fails the renderer is destroyed first, while the window
  // still exists. The engine has received neither at that point.
  auto renderer = std::make_unique<RenderSystem>(engine);
  std::string why;
  if (!renderer->init(&why)) {
    if (error) *error = "the renderer could not start: " + why;
    return false;
  }
  SdlWindowSystem& w = *window;
  RenderSystem& r = *renderer;
  // The window goes in first: systems are torn down last-first, so the GL context it owns
  // outlives the renderer's textures and buffers.
  engine.addSystem(std::move(window), std::type_index(typeid(SdlWindowSystem)));
  engine.addSystem(std::move(renderer), std::type_index(typeid(RenderSystem)));
  w.attachRenderer(r);

  if (options.audio) {
    std::string audioError;
    if (auto backend = SdlAudioBackend::open(&audioError)) {
      Log::info(std::string("sound: ") + backend->driverName() + " driver at " + std::to_string(backend->sampleRate()) +
                " Hz");
      engine.system<AudioSystem>().setBackend(std::move(backend));
    } else {
      Log::warning(audioError + "; the game runs silent");
    }
  }
  return true;
}

bool DesktopRuntime::isOpen(Engine& engine) { return engine.findSystem<SdlWindowSystem>() != nullptr; }

#ifdef __EMSCRIPTEN__
// In a browser the page's animation frames drive the loop: one engine step per frame, at the
// display's rate, and this returns at once (the engine lives on with the page).
void DesktopRuntime::runWindowLoop(Engine& engine) {
  struct Loop {
    Engine* engine;
    double last;
  };
  static Loop loop;
  loop = {&engine, emscripten_get_now()};
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* l = static_cast<Loop*>(arg);
        const double now = emscripten_get_now();
        const double dt = (now - l->last) / 1000.0;
        l->last = now;
        if (l->engine->quitRequested()) {
          // A page cannot close itself: the loop stops and the page takes over (it writes the
          // saves out and shows its start card, which starts the game again).
          emscripten_cancel_main_loop();
          EM_ASM({ if (Module.spotonQuit) Module.spotonQuit(); });
          return;
        }
        l->engine->step(static_cast<float>(std::min(dt, 0.1)));
      },
      &loop, 0, 0);
}
#else
void DesktopRuntime::runWindowLoop(Engine& engine) {
  SdlWindowSystem* window = engine.findSystem<SdlWindowSystem>();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  while (!engine.quitRequested()) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / frequency;
    last = now;
    engine.step(static_cast<float>(std::min(dt, 0.1)));
    if (window) window->paceFrame(static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency);
  }
}
#endif

}  // namespace engine
