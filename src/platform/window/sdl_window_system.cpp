/*
 * Owns the SDL window with its GL context and links them to the engine: SDL events become
 * InputSystem calls, and size changes go to the renderer and the DisplaySystem. open() has to
 * succeed first, because later calls use the window unchecked; attachRenderer() follows and gives
 * the renderer its swap and make-current callbacks. beginFrame() drains the event queue and passes
 * on rumble, endFrame() takes a screenshot that F12 asked for, and paceFrame() sleeps away what is
 * left of the frame. The state shared by these steps sits in Impl, whose SDL handles the
 * destructor releases.
 */
#include "platform/core/engine.h"
#include "platform/window/sdl_window_system.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string_view>

#include "platform/app/application.h"
#include "platform/app/display_system.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/input/input_system.h"
#include "platform/render/render_system.h"
#include "platform/render/screenshot.h"
#include "platform/window/pointer_mapping.h"

namespace engine {

struct SdlWindowSystem::Impl {
  Impl(Engine& e, const DesktopOptions& o) : engine(e), options(o) {}
  Engine& engine;
  DesktopOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  // The SDL subsystems that really started, so that the destructor quits exactly those.
  uint32_t subsystems = 0;
  SDL_GameController* pad = nullptr;
  // Instance id of the open pad. With no pad it is -1, which no real device has, so the `which`
  // checks in handle() fail.
  SDL_JoystickID padId = -1;
  SDL_Sensor* accelerometer = nullptr;
  // Not owned, and null until attachRenderer(); size changes and expose events can come before
  // that.
  RenderSystem* renderer = nullptr;
  // Whether the driver accepted syncing to the display, not whether it was asked for; paceFrame()
  // relies on the difference.
  bool vsync = false;
  bool screenshotRequested = false;
  bool lastRequestValid = false;
  DisplaySystem::Resolution lastRequest;
  // Pointer number of each finger now on the screen; an entry lives from the finger's first event
  // to its release.
  std::map<SDL_FingerID, int> fingers;

  InputSystem& input() { return engine.system<InputSystem>(); }

  Vec2 windowPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return Vec2(w, h);
  }
  Vec2 drawablePixels() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return Vec2(w, h);
  }
  // Mouse positions come in points while the canvas is placed in pixels. With a 1280 x 720 window
  // and a 2560 x 1440 drawable, (640, 360) becomes pixel (1280, 720), the middle of the canvas.
  Vec2 toCanvas(float x, float y) const { return windowPointToCanvas(Vec2(x, y), windowPoints(), drawablePixels()); }

  // SDL's desktop fullscreen value includes the plain fullscreen bit, so testing for non-zero is
  // true for either kind.
  bool isFullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

  // Passes on pixels, not points. A resize made by the program can lead here twice: directly from
  // the caller, and again when SDL delivers its size event.
  void sizeChanged() {
    const Vec2 px = drawablePixels();
    if (renderer) renderer->setDrawableSize(static_cast<int>(px.x), static_cast<int>(px.y));
    engine.system<DisplaySystem>().windowResized(static_cast<int>(px.x), static_cast<int>(px.y), isFullscreen());
  }

  void setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      Log::warning(std::string("fullscreen could not be changed: ") + SDL_GetError());
    // Called after a failure as well: it asks SDL for the actual size and state and does not rely
    // on `on`.
    sizeChanged();
  }

  // The game asks for a resolution (the menu asks for 1280 x 720 each time it opens). On the
  // desktop the player owns fullscreen (F11, --fullscreen), so a request only sizes a windowed
  // window, and a request repeated unchanged does not undo the player's own resizing.
  void resolutionRequested(const DisplaySystem::Resolution& r) {
    // Say the menu asks for 1280 x 720 and the player then drags the window to 1600 x 900. The
    // same request again changes nothing; a different one resizes the window.
    const bool repeated = lastRequestValid && r.width == lastRequest.width && r.height == lastRequest.height &&
                          r.fullScreen == lastRequest.fullScreen;
    lastRequest = r;
    lastRequestValid = true;
    if (repeated) return;
#ifndef __EMSCRIPTEN__
    // (In a browser the page sizes the canvas to the window; the renderer fits 16:9 into it.)
    if (!isFullscreen() && !options.fixedSize) SDL_SetWindowSize(window, r.width, r.height);
#endif
    // Also runs when the window was left alone, so the DisplaySystem hears the size it really has
    // after each new request.
    sizeChanged();
  }

  // `index` is SDL's device index, good only for opening. Just one pad is used at a time; others
  // are ignored while it is open.
  void openPad(int index) {
    if (pad || !SDL_IsGameController(index)) return;
    pad = SDL_GameControllerOpen(index);
    if (!pad) return;
    // Later events name the pad by this instance id, not by the device index.
    padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    Log::info(std::string("gamepad connected: ") + SDL_GameControllerName(pad));
    input().queueGamepadConnected(true);
  }
  void closePad() {
    if (!pad) return;
    SDL_GameControllerClose(pad);
    pad = nullptr;
    padId = -1;
    input().queueGamepadConnected(false);
  }

  // Fingers are pointers 1, 2, ...: the lowest number no other finger holds.
  int fingerPointer(SDL_FingerID id) {
    // A finger already known keeps its number, so its moves and its release reach the same pointer
    // as its press.
    if (auto it = fingers.find(id); it != fingers.end()) return it->second;
    // Starts at 1 because the mouse is pointer 0. With 1 and 2 down and the first lifted, the next
    // finger gets 1 again.
    int next = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == next; })) ++next;
    fingers[id] = next;
    return next;
  }

  // Works in two stages: quitting, window changes and gamepads coming or going are handled always,
  // everything after the playerInput check only when the player may steer.
  void handle(const SDL_Event& e) {
    InputSystem& in = input();
    switch (e.type) {
      case SDL_QUIT: engine.requestQuit(); return;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) sizeChanged();
        // Uncovered or restored: the window's content may be gone, so draw even a still frame.
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
             e.window.event == SDL_WINDOWEVENT_SHOWN) && renderer)
          renderer->requestRedraw();
        // The player turned to something else (another window, the taskbar, another tab in a
        // browser): a running level pauses. A game driven without the player's input plays on.
        if ((e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
             e.window.event == SDL_WINDOWEVENT_HIDDEN) && options.playerInput)
          in.queueFocusLost();
        return;
      // SDL puts the device index in `which` for an added pad but the instance id for a removed
      // one, hence the different handling of the two events.
      case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); return;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (e.cdevice.which == padId) closePad();
        return;
      default: break;
    }
    if (!options.playerInput) return;
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Repeats of a held key are dropped, so the game gets one press and one release, and
        // holding F11 does not flip fullscreen back and forth.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11) setFullscreen(!isFullscreen());
        // Only noted here; endFrame() takes the picture. F11 and F12 still go on to the game as
        // ordinary keys.
        if (down && e.key.keysym.sym == SDLK_F12) screenshotRequested = true;
        const char* name = e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ? "AC Back" : SDL_GetKeyName(e.key.keysym.sym);
        // SDL gives an empty name for a key it does not know; such keys are not passed on.
        if (name && *name) in.queueKey(name, down);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // A mouse event that SDL made from a touch would double the finger event, so it is
        // ignored. Only the left button acts as a pointer.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        in.queuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                        toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.queuePointer(PointerAction::Move, toCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0);
        break;
      case SDL_MOUSEWHEEL: {
        // With "natural" scrolling SDL reports reversed values; multiplying by -1 restores the
        // usual direction.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.queueWheel(Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 win = windowPoints();
        // Touches come as 0..1 of the window, so they are scaled to points first: 0.5 in a window
        // 1280 wide is 640, which toCanvas then treats like a mouse position.
        const Vec2 p = toCanvas(e.tfinger.x * win.x, e.tfinger.y * win.y);
        const int id = fingerPointer(e.tfinger.fingerId);
        const PointerAction a = e.type == SDL_FINGERDOWN   ? PointerAction::Down
                                : e.type == SDL_FINGERUP   ? PointerAction::Up
                                                           : PointerAction::Move;
        in.queuePointer(a, p, id);
        // The number is given back only after the release was queued under it; without this,
        // lifted fingers would hold their numbers for good.
        if (e.type == SDL_FINGERUP) fingers.erase(e.tfinger.fingerId);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.which != padId) break;
        // The axis runs from -32768 to 32767, so the lowest value divides to slightly below -1 and
        // needs the clamp.
        const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX: in.queueGamepadAxis(GamepadAxis::LeftX, v); break;
          case SDL_CONTROLLER_AXIS_LEFTY: in.queueGamepadAxis(GamepadAxis::LeftY, -v); break;  // SDL: down is +
          case SDL_CONTROLLER_AXIS_RIGHTX: in.queueGamepadAxis(GamepadAxis::RightX, v); break;
          case SDL_CONTROLLER_AXIS_RIGHTY: in.queueGamepadAxis(GamepadAxis::RightY, -v); break;
          // Triggers rest at 0 and only go up, so a stray negative value is cut to 0.
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.queueGamepadAxis(GamepadAxis::TriggerLeft, std::max(v, 0.0f)); break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.queueGamepadAxis(GamepadAxis::TriggerRight, std::max(v, 0.0f)); break;
          default: break;
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        if (e.cbutton.which != padId) break;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        if (const char* name = SDL_GameControllerGetStringForButton(button)) in.queueGamepadButton(name, down);
        // Sent in addition to the button's own name, so Back on the pad also works wherever Escape
        // does.
        if (button == SDL_CONTROLLER_BUTTON_BACK) in.queueKey("Escape", down);
        break;
      }
      case SDL_SENSORUPDATE:
        // SDL reports acceleration in m/s²; dividing by standard gravity gives multiples of g, so
        // a device at rest reads a length of about 1.
        if (accelerometer && e.sensor.which == SDL_SensorGetInstanceID(accelerometer))
          in.queueAcceleration(Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY);
        break;
      default: break;
    }
  }
};

SdlWindowSystem::SdlWindowSystem(Engine& engine, const DesktopOptions& options)
    : impl_(std::make_unique<Impl>(engine, options)) {}

// Also cleans up after an open() that failed halfway, which is why each handle is tested. Devices
// and context go before the window, and the subsystems they came from go last.
SdlWindowSystem::~SdlWindowSystem() {
  Impl& d = *impl_;
  // The callback holds `this`, so it must not outlive the window system.
  if (auto* display = d.engine.findSystem<DisplaySystem>()) display->onResolutionRequest = nullptr;
  if (d.pad) SDL_GameControllerClose(d.pad);
  if (d.accelerometer) SDL_SensorClose(d.accelerometer);
  if (d.gl) SDL_GL_DeleteContext(d.gl);
  if (d.window) SDL_DestroyWindow(d.window);
  if (d.subsystems) SDL_QuitSubSystem(d.subsystems);
}

// Fails with a reason in `error` and leaves what was already made in Impl for the destructor.
// Missing gamepad or sensor support is no failure.
bool SdlWindowSystem::open(std::string* error) {
  Impl& d = *impl_;
  // Touches arrive as fingers; without these SDL would also report each as a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL could not start its video: ") + SDL_GetError();
    return false;
  }
  d.subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // With no display SDL falls back to its offscreen driver on its own. An invisible window the
  // player cannot close is no use; that driver is for runs that ask for it by name (CI).
#ifndef __EMSCRIPTEN__
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  // An offscreen driver is accepted only if the environment variable names it: with the variable
  // unset, the same driver means that no display was found.
  if (driver && std::string_view(driver) == "offscreen" && !(asked && std::string_view(asked) == "offscreen")) {
    if (error) *error = "no display found (SDL_VIDEODRIVER=offscreen renders without one)";
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) d.subsystems |= SDL_INIT_GAMECONTROLLER;
  else Log::warning(std::string("gamepads are not available: ") + SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) d.subsystems |= SDL_INIT_SENSOR;

#ifdef __EMSCRIPTEN__
  // In a browser: WebGL 2, which is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn straight into the window where it can, so the window has a depth
  // buffer (the renderer discards it after each frame); no stencil is used.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= d.options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (d.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  d.window = SDL_CreateWindow(d.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(d.options.width, 1), std::max(d.options.height, 1), flags);
  if (!d.window) {
    if (error) *error = std::string("the window could not be created: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(d.window, 320, 180);
  d.gl = SDL_GL_CreateContext(d.window);
  if (!d.gl) {
#ifdef __EMSCRIPTEN__
    if (error) *error = std::string("this browser offers no WebGL 2: ") + SDL_GetError();
#else
    if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
#endif
    return false;
  }
  SDL_GL_MakeCurrent(d.window, d.gl);
#ifndef __EMSCRIPTEN__
  // epoxy gives the version as major times ten plus minor, so 31 is reported as "3.1" and refused.
  // The query needs a current context, hence its place after SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    if (error) *error = "the graphics driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                        std::to_string(epoxy_gl_version() % 10) + "; the game needs 3.3";
    return false;
  }
#endif
  // A driver may refuse to sync. vsync then stays false and paceFrame() limits the frame rate
  // instead.
  d.vsync = d.options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!d.options.vsync) SDL_GL_SetSwapInterval(0);
  Log::info(std::string("window: ") + SDL_GetCurrentVideoDriver() + " driver, OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  // Picks up a pad that is already plugged in. SDL may announce it again as an added device, which
  // openPad() ignores because a pad is open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) d.openPad(i);
  if (d.subsystems & SDL_INIT_SENSOR)
    for (int i = 0; i < SDL_NumSensors() && !d.accelerometer; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) d.accelerometer = SDL_SensorOpen(i);
  d.input().setHasAccelerometer(d.accelerometer != nullptr);

  auto& display = d.engine.system<DisplaySystem>();
  display.onResolutionRequest = [this](const DisplaySystem::Resolution& r) { impl_->resolutionRequested(r); };
  return true;
}

// Needs a successful open(), since it passes on the vsync result and reads the window's size. The
// callbacks hold `this`, so the renderer must not call them after this system is gone.
void SdlWindowSystem::attachRenderer(RenderSystem& renderer) {
  impl_->renderer = &renderer;
  renderer.present = [this] { swapBuffers(); };
  renderer.presentWaitsForDisplay = impl_->vsync;
  renderer.makeCurrent = [this] {
    // Switching contexts is costly, so it happens only when another one is current.
    if (SDL_GL_GetCurrentContext() != impl_->gl) SDL_GL_MakeCurrent(impl_->window, impl_->gl);
  };
  // The window exists already, so the renderer gets its first size here and does not have to wait
  // for a size event.
  impl_->sizeChanged();
}

void SdlWindowSystem::beginFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->handle(e);
  InputSystem::Rumble rumble;
  if (!impl_->input().takeRumble(&rumble)) return;
  if (impl_->pad) {
    // Maps 0..1 to SDL's 16-bit motor range: 0.5 gives 32767. The clamp keeps a strength above 1
    // from overflowing the conversion.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // Refused (-1) by pads without motors and by drivers SDL cannot rumble; nothing to do then.
    SDL_GameControllerRumble(impl_->pad, motor(rumble.lowStrength), motor(rumble.highStrength),
                             static_cast<Uint32>(rumble.durationMs));
  }
#ifdef __EMSCRIPTEN__
  else {
    // A phone's browser shakes the phone itself where it offers the Vibration API (one
    // strength only: the time carries the hit). Refused or missing, nothing happens.
    EM_ASM({ if (navigator.vibrate) { try { navigator.vibrate($0); } catch (e) {} } },
           rumble.durationMs);
  }
#endif
}

void SdlWindowSystem::endFrame() {
  if (!impl_->screenshotRequested) return;
  // Cleared before the attempt, so a failing screenshot is reported once and not tried again on
  // every frame.
  impl_->screenshotRequested = false;
  std::string error;
  const std::string path = nextScreenshotPath();
  if (!captureScreenshot(impl_->engine, path, &error)) Log::error("screenshot failed: " + error);
}

void SdlWindowSystem::setFullscreen(bool on) { impl_->setFullscreen(on); }
bool SdlWindowSystem::fullscreen() const { return impl_->isFullscreen(); }
void SdlWindowSystem::swapBuffers() { SDL_GL_SwapWindow(impl_->window); }

// `frameSeconds` is the time the frame has taken so far; only the rest of its share is slept away.
void SdlWindowSystem::paceFrame(double frameSeconds) {
  // A frame the renderer skipped (nothing changed) did not wait for the display at the swap:
  // it waits here instead, so a still menu does not spin the processor.
  const bool skipped = impl_->renderer && impl_->renderer->lastFrameSkipped();
  if (impl_->vsync && !skipped) return;
  // A cap of 0 means none, except that a skipped frame under vsync is still held to 60 per second.
  // Without vsync and without a cap the function returns at once.
  const int fps = impl_->options.maxFps > 0 ? impl_->options.maxFps : impl_->vsync ? 60 : 0;
  if (fps <= 0) return;
  const double target = 1.0 / fps;
  // At 120 frames per second the target is 8.33 ms, so a frame of 3 ms sleeps 5 ms, the fraction
  // being cut off. The check also keeps a negative rest out of the unsigned conversion.
  if (frameSeconds < target) SDL_Delay(static_cast<Uint32>((target - frameSeconds) * 1000.0));
}

std::string SdlWindowSystem::nextScreenshotPath() const {
  std::string dir = impl_->options.screenshotDir;
  if (dir.empty()) dir = (std::filesystem::path(Application::dataPath()) / "screenshots").string();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = (std::filesystem::path(dir) / (std::string("spoton-") + stamp)).string();
  std::string path = base + ".png";
  // The stamp counts whole seconds, so a second picture within the same second gets "-2", the next
  // "-3", and no existing file is chosen.
  for (int n = 2; std::filesystem::exists(path); ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace engine
