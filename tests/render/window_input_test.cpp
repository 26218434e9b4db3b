// The window's event pump: SDL events become InputSystem events on the canvas, and closing
// the window asks the game to quit. Events are pushed into SDL's own queue, as the system
// would deliver them.
#include <SDL2/SDL.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "render/render_fixture.h"

using namespace render_test;

// Apart from the sound test, each test pushes SDL events or makes a display request, runs steps()
// so that the engine handles them, and then reads the resulting state. Answers such as keyDown and
// focusLost belong to the frame just run, so they are checked before the next step. SDL copies an
// event when it is pushed, which lets a test change its struct and push it again.
class WindowInput : public WindowTest {
 protected:
  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // number on error, so only 1 will do.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    push(e);
  }
  engine::InputSystem& input() { return engine::world::system<engine::InputSystem>(); }
};

TEST_F(WindowInput, KeysMouseAndWheelReachTheInputModel) {
  key(SDLK_w, true);
  key(SDLK_ESCAPE, true);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 320;
  down.button.y = 180;
  push(down);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // The precise and whole values differ on purpose: reading 1.5 back shows that the fraction is
  // not lost.
  wheel.wheel.preciseY = 1.5f;
  wheel.wheel.y = 1;
  push(wheel);
  steps(1);
  EXPECT_TRUE(input().key("W"));
  EXPECT_TRUE(input().keyDown("Escape"));
  EXPECT_TRUE(input().pointerDownThisFrame(0));
  // The hidden window is 1280 x 720 points: window points are canvas units.
  const engine::Vec2 p = input().pointerPosition(0);
  EXPECT_NEAR(p.x, 320, 0.5f);
  EXPECT_NEAR(p.y, 180, 0.5f);
  EXPECT_FLOAT_EQ(input().wheelDelta().y, 1.5f);

  key(SDLK_w, false);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  // A was never pressed before this, so if the repeat flag were ignored the key would read as
  // held.
  repeat.key.keysym.sym = SDLK_a;
  repeat.key.repeat = 1;
  push(repeat);
  steps(1);
  EXPECT_TRUE(input().keyUp("W"));
  EXPECT_FALSE(input().key("A")) << "key repeats are not presses";
}

TEST_F(WindowInput, FingersArePointersFromOneAndTheBackKeyIsEscape) {
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  // SDL gives touches as fractions of the window: 0.5 * 1280 = 640 and 0.25 * 720 = 180. The
  // finger id 77 becomes pointer 1, as pointer 0 is the mouse.
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  push(f);
  key(SDLK_AC_BACK, true);
  steps(1);
  EXPECT_TRUE(input().pointerDownThisFrame(1));
  EXPECT_NEAR(input().pointerPosition(1).x, 640, 0.5f);
  EXPECT_NEAR(input().pointerPosition(1).y, 180, 0.5f);
  EXPECT_FALSE(input().pointerPressed(0)) << "a touch is not also a mouse click";
  EXPECT_TRUE(input().keyDown("Escape"));
  // The struct still holds the same finger id, which ties the release to pointer 1.
  f.type = SDL_FINGERUP;
  push(f);
  steps(1);
  EXPECT_TRUE(input().pointerUpThisFrame(1));
}

TEST_F(WindowInput, LosingFocusIsToldOnceAndLetsGoOfHeldKeys) {
  for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
    SCOPED_TRACE(static_cast<int>(event));
    key(SDLK_w, true);
    steps(1);
    ASSERT_TRUE(input().key("W"));
    EXPECT_FALSE(input().focusLost());
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = event;
    // No key-up is pushed, so the loss itself has to release W. That also leaves the key free for
    // the next pass to press again.
    push(lost);
    steps(1);
    EXPECT_TRUE(input().focusLost());
    EXPECT_FALSE(input().key("W")) << "its release goes to the window that took the focus";
    EXPECT_TRUE(input().keyUp("W"));
    steps(1);
    EXPECT_FALSE(input().focusLost()) << "for one frame only";
  }
}

TEST_F(WindowInput, ClosingTheWindowAsksTheGameToQuit) {
  EXPECT_FALSE(engine::world::quitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  steps(1);
  EXPECT_TRUE(engine::world::quitRequested());
}

TEST_F(WindowInput, SoundPlaysThroughTheDeviceBackend) {
  // The fixture opens sound on SDL's dummy driver: a real backend with no speaker.
  ASSERT_NE(engine::world::system<engine::AudioSystem>().backend(), nullptr);
  engine::GameObject& o = engine::GameObject::create("Speaker");
  o.addComponent<engine::AudioListener>();
  auto& source = o.addComponent<engine::AudioSource>();
  const engine::AudioClip* click = engine::AudioClip::find("click");
  ASSERT_NE(click, nullptr) << "opening the runtime registers the built-in clips";
  source.playOneShot(click);
  EXPECT_TRUE(source.isPlaying());
  // Five steps make up the 100 ms, so a step is 20 ms; the 100 steps further down are 2 seconds of
  // looping.
  steps(5);
  EXPECT_FALSE(source.isPlaying()) << "a 30 ms click is over after 100 ms";
  source.setClip(engine::AudioClip::find("engine_loop"));
  source.setLoop(true);
  source.play();
  source.setPitch(1.6f);
  steps(100);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(WindowInput, F11TogglesFullscreenAndTheGameSizesAWindowedWindow) {
  auto& display = engine::world::system<engine::DisplaySystem>();
  // The request is carried out during the next step, so the sizes are read after it.
  display.requestResolution(960, 540, false);
  steps(1);
  EXPECT_EQ(renderer->drawableWidth(), 960);
  EXPECT_EQ(display.resolution().height, 540);
  key(SDLK_F11, true);
  steps(1);
  EXPECT_TRUE(display.resolution().fullScreen);
  // While the player has the game fullscreen, a request does not take it out.
  display.requestResolution(1280, 720, false);
  steps(1);
  EXPECT_TRUE(display.resolution().fullScreen);
  // Both events fall in one frame. Only the press may toggle: if the release did too, the two
  // would cancel out and the window would stay fullscreen.
  key(SDLK_F11, false);
  key(SDLK_F11, true);
  steps(1);
  EXPECT_FALSE(display.resolution().fullScreen);
}

// SetUp calls the virtual windowOptions() before it opens the runtime, so this override is enough
// to change how the window starts. Building on the base options keeps it hidden and without vsync.
class WindowWithoutPlayerInput : public WindowInput {
 protected:
  engine::DesktopOptions windowOptions() override {
    engine::DesktopOptions opt = WindowInput::windowOptions();
    opt.playerInput = false;
    return opt;
  }
};

TEST_F(WindowWithoutPlayerInput, DropsInputButStillQuits) {
  key(SDLK_w, true);
  // Quitting is pushed along with the key, to show that dropping input does not drop the rest of
  // the event queue.
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  steps(1);
  EXPECT_FALSE(input().key("W")) << "an automation script's window ignores the keyboard";
  EXPECT_TRUE(engine::world::quitRequested());
}

TEST_F(WindowWithoutPlayerInput, PlaysOnWhenTheWindowLosesFocus) {
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(lost);
  steps(1);
  EXPECT_FALSE(input().focusLost()) << "a scripted run is not paused by the desktop's focus";
}
