/*
 * Plays one clip at a time on the first audio source. Play runs the given method on the current
 * player, and that method hands its clip to switchTo, which decides whether to cut the old sound
 * and start the new one. source picks the audio source for all of them and gives null when there
 * is none, which leaves the calls without effect.
 */
#include "level/SoundController.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflect_json.h"

engine::Handle<SoundController> SoundController::Static;

namespace {
// A clip that is not set is reported as null, so its name is not read through a null pointer.
engine::Json clipName(const engine::AudioClip* clip) { return clip ? engine::Json(clip->name()) : engine::Json(nullptr); }
}  // namespace

void SoundController::reflect(engine::Reflector<SoundController>& r) {
  r.field("BtnSound", [](const SoundController& s) { return clipName(s.BtnSound); })
      .field("BackSound", [](const SoundController& s) { return clipName(s.BackSound); })
      .field("EngineSound", [](const SoundController& s) { return clipName(s.EngineSound); })
      .field("LevComptSound", [](const SoundController& s) { return clipName(s.LevComptSound); })
      .field("HornSound", [](const SoundController& s) { return clipName(s.HornSound); })
      .field("audioSources", &SoundController::audioSources)
      .field("isPlaying", [](const SoundController& s) { return s.isPlaying(); })
      .staticField("Static", &SoundController::Static)
      .handler("PlayButtonClickSound", &SoundController::PlayButtonClickSound)
      .handler("playBackSound", &SoundController::playBackSound)
      .handler("PlayStartEngineSound", &SoundController::PlayStartEngineSound)
      .handler("PlayLevlComptSound", &SoundController::PlayLevlComptSound)
      .handler("PlayHornSound", &SoundController::PlayHornSound)
      .handler("PlayStarsSound", &SoundController::PlayStarsSound);
}

void SoundController::onStart() { Static = this; }

void SoundController::Play(void (SoundController::*operation)()) {
  if (SoundController* s = Static.get()) (s->*operation)();
}

engine::AudioSource* SoundController::source() const {
  return audioSources.empty() ? nullptr : audioSources.front().get();
}

bool SoundController::isPlaying() const {
  engine::AudioSource* src = source();
  return src && src->isPlaying();
}

void SoundController::stopSource() {
  if (engine::AudioSource* src = source()) src->stop();
}

void SoundController::switchTo(const engine::AudioClip* clip) {
  // Must come before the stop below, or a horn request during a pause would cut off the sound that
  // is waiting.
  if (engine::AudioListener::isPaused()) return;
  engine::AudioSource* src = source();
  if (!src) return;
  if (src->isPlaying()) src->stop();
  // Without a clip the old sound has still been stopped, and silence follows.
  if (clip) src->playOneShot(clip);
}

void SoundController::PlayButtonClickSound() {
  // switchTo returns early while the listener is paused, so the stop has to be made here to work
  // then too.
  stopSource();
  switchTo(BtnSound);
}

void SoundController::playBackSound() {
  stopSource();
  switchTo(BackSound);
}

void SoundController::PlayStartEngineSound() { switchTo(EngineSound); }
void SoundController::PlayLevlComptSound() { switchTo(LevComptSound); }
void SoundController::PlayHornSound() { switchTo(HornSound); }
void SoundController::PlayStarsSound() { switchTo(BtnSound); }
