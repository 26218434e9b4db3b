/*
 * Turns three switches into one shared blink phase, with a tick at each change to lit or dark. The
 * toggles set the flags and restart the clock; the update advances the clock and works out the
 * phase, which the lamp queries combine with the flags.
 */
#include "assists/TurnSignals.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

using namespace engine;

void TurnSignals::reflect(Reflector<TurnSignals>& r) {
  r.field("left", &TurnSignals::left)
      .field("right", &TurnSignals::right)
      .field("hazard", &TurnSignals::hazard)
      .field("leftLampLit", [](const TurnSignals& s) { return s.leftLampLit(); })
      .field("rightLampLit", [](const TurnSignals& s) { return s.rightLampLit(); })
      .handler("ToggleLeft", &TurnSignals::ToggleLeft)
      .handler("ToggleRight", &TurnSignals::ToggleRight)
      .handler("ToggleHazard", &TurnSignals::ToggleHazard);
}

void TurnSignals::ToggleLeft() {
  left = !left;
  if (left) right = false;
  sinceStartSeconds_ = 0;
}

void TurnSignals::ToggleRight() {
  right = !right;
  if (right) left = false;
  sinceStartSeconds_ = 0;
}

// The stalk flags are left alone, so a side that was flashing before carries on once the hazard
// switch is off.
void TurnSignals::ToggleHazard() {
  hazard = !hazard;
  sinceStartSeconds_ = 0;
}

void TurnSignals::onCreate() {
  AudioSource& src = gameObject().addComponent<AudioSource>();
  const AudioClip* clip = AudioClip::find("indicator_tick");
  if (!clip) clip = &AudioClip::registerClip("indicator_tick", 0.025f);
  src.setClip(clip);
  src.setVolume(0.6f);
  tick_ = &src;
}

void TurnSignals::onUpdate() {
  if (!anyFlashing()) {
    // Left dark, so the next switch thrown counts as a change and can tick at once.
    phaseLit_ = false;
    return;
  }
  // Lit for the first half of each period, starting lit the moment a switch is thrown.
  sinceStartSeconds_ += Time::unscaledDeltaTime();
  // At 1.5 Hz a period is about 0.667 s: the lamps are lit at 0.2 s, dark at 0.4 s and lit again
  // at 0.7 s.
  const double period = 1.0 / kFlashHz;
  const bool lit = std::fmod(sinceStartSeconds_, period) < period * 0.5;
  if (lit != phaseLit_) {
    phaseLit_ = lit;
    AudioSource* src = tick_.get();
    if (src && src->isActiveAndEnabled() && PlayerPrefs::GetInt(PrefKeys::VSound) != 1 && !AudioListener::isPaused())
      src->playOneShot(src->clip());
  }
}
