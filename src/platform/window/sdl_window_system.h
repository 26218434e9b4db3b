#pragma once
// The SDL window, its GL context and the event pump (platform-internal; see desktop_runtime.h).
//
// Step 1 of each frame (order -200, before InputSystem delivers the queue): every pending SDL
// event is turned into InputSystem events —
//   keys        by SDL's key name (the names InputSystem uses); the Android back key arrives as
//               "AC Back", which InputSystem reads as Escape; key repeats are dropped
//   mouse       left button as pointer 0, with its moves; the wheel as the scroll delta
//   touch       fingers as pointers 1, 2, ... (SDL's mouse emulation of touches is off, so a
//               tap is not seen twice)
//   gamepad     the first SDL game controller: sticks (-1..1, y up), triggers (0..1), buttons
//               by SDL's names ("a", "b", "back", "start", "dpup", ...); its "back" button is
//               also the Escape key
//   tilt        the first accelerometer SDL reports, in units of g in the device frame (a
//               phone lying flat reads about (0, 0, -1) … as SDL's sensor axes give it)
// and window events: a resize sets the renderer's drawable size and the screen resolution the
// game sees; closing the window asks the engine to quit. F11 toggles fullscreen; F12 saves a
// screenshot at the end of the frame. With DesktopOptions::playerInput off only the window
// events are handled.
#include <memory>
#include <string>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/window/desktop_runtime.h"

namespace engine {

class RenderSystem;

class SdlWindowSystem final : public EngineSystem {
 public:
  SdlWindowSystem(Engine& engine, const DesktopOptions& options);
  ~SdlWindowSystem() override;
  // Creates the window and context; false with the reason on failure.
  bool open(std::string* error);
  int order() const override { return -200; }
  void beginFrame() override;
  void endFrame() override;

  void attachRenderer(RenderSystem& renderer);
  void setFullscreen(bool on);
  bool fullscreen() const;
  void swapBuffers();
  // Sleeps off the rest of the frame when the display does not pace it (see maxFps).
  void paceFrame(double frameSeconds);
  // F12's file name: <dir>/spoton-YYYYMMDD-HHMMSS.png
  std::string nextScreenshotPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
