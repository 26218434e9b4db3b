#pragma once
// The desktop program's window, picture, sound and input, in one call for main():
//
//   engine::DesktopOptions opt;            // 1280 x 720, windowed, vsync, sound on
//   std::string error;
//   if (!engine::DesktopRuntime::open(eng, opt, &error)) { ...log error, fall back... }
//   eng.start(0);
//   engine::DesktopRuntime::runWindowLoop(eng);   // until the window closes or the game quits
//
// open() creates the SDL window with an OpenGL 3.3 core context and adds to the engine, as
// EngineSystems: the window and input pump (step 1: SDL events to InputSystem; F11 toggles
// fullscreen, F12 saves a screenshot), the renderer (step 6) and, when sound is on, the SDL
// audio device as AudioSystem's backend. The built-in sound clips are registered either way.
//
// `--headless` never calls this: nothing here is needed for the game to run. With
// SDL_VIDEODRIVER=offscreen the same window renders without a display (EGL on llvmpipe); on a
// machine with no display and no such request, open() fails and the caller runs headless.
// No SDL or GL type appears in this header.
#include <string>

namespace engine {

class Engine;

struct DesktopOptions {
  int width = 1280;   // window size in points (the drawable is larger on high-DPI screens)
  int height = 720;
  bool fullscreen = false;  // desktop fullscreen; F11 toggles
  // The window keeps width x height: the game's resolution requests leave it as it is (the
  // player's own resizing still works). For trying a phone's shape on the desktop.
  bool fixedSize = false;
  bool vsync = true;
  bool audio = true;        // open a sound device (SDL_AUDIODRIVER=dummy gives a silent one)
  bool hidden = false;      // create the window without showing it (tests, benchmarks)
  int maxFps = 120;         // frame cap when the driver does not sync to the display; 0 = none
  std::string title = "Spot On Parking";
  // Where F12 screenshots go ("" = the screenshots folder in the data folder).
  std::string screenshotDir;
  // Off: keys, mouse, touches, gamepad and tilt from the window are dropped (closing and
  // resizing still work), so an automation script driving a visible window stays repeatable.
  bool playerInput = true;
};

class DesktopRuntime {
 public:
  // False with the reason in `error` when no window or GL 3.3 context can be made; nothing is
  // added to the engine then and the caller may run headless instead. A missing sound device
  // is not an error: the game runs silent with a warning.
  static bool open(Engine& engine, const DesktopOptions& options, std::string* error);
  // Steps the engine with real time (each step capped at 0.1 s, so a stall does not become a
  // jump) until the window is closed or the game asks to quit.
  static void runWindowLoop(Engine& engine);
  // True when open() succeeded for this engine.
  static bool isOpen(Engine& engine);
};

}  // namespace engine
