#pragma once
// The ears of the scene, and the game's master sound switches.
//
// Static state (per engine, held by AudioSystem): the master volume 0..1 and the pause flag.
// While paused every voice holds where it is: its remaining time does not run down and it goes
// on when unpaused; the game pauses during pause, failure and completion, and until the engine
// is started. Sources still count as playing while held.
// Per component: with no AudioListener enabled on an active object, nothing is heard (the
// advert dispatcher silences the game that way during a video).
#include "platform/core/reflect.h"

namespace engine {

class AudioListener : public Behaviour {
  SPOTON_COMPONENT(AudioListener, Behaviour)
 public:
  static float volume();
  // Clamped to 0..1.
  static void setVolume(float volume);
  static bool isPaused();
  static void setPause(bool paused);

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
