/*
 * Keeps the timed voices of one source and tells the backend, if one is installed, about their
 * starts, stops and gains. play() and playOneShot() both go through startVoice(), which also puts
 * the source on AudioSystem's list. The system then calls advance() with real seconds, and that
 * clock, not the device, decides when a voice ends. Voices are tracked the same way with no
 * backend, so isPlaying() does not depend on one.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"

namespace engine {

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field("clip", [](const AudioSource& s) { return s.clip_ ? Json(s.clip_->name()) : Json(nullptr); })
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop_)
      .field("mute", &AudioSource::mute_)
      .field("playOnAwake", &AudioSource::playOnAwake_)
      .field("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
      .field("voices", [](const AudioSource& s) { return s.voiceCount(); });
}

AudioSystem& AudioSource::system() const { return gameObject().engine().system<AudioSystem>(); }

// Mute gives a zero gain instead of ending voices, so a muted source keeps its timing and still
// counts as playing. Volume 0.5 with scale 0.8 gives 0.4.
float AudioSource::gainOf(const Voice& v) const { return mute_ ? 0.0f : volume_ * v.volumeScale; }

void AudioSource::pushGains() {
  AudioBackend* b = system().backend();
  if (!b) return;
  for (const Voice& v : voices_) b->setVoiceGain(v.id, gainOf(v));
}

void AudioSource::setVolume(float v) {
  volume_ = math::clamp01(v);
  pushGains();
}

void AudioSource::setMute(bool on) {
  mute_ = on;
  pushGains();
}

void AudioSource::setPitch(float p) {
  pitch_ = std::clamp(p, -3.0f, 3.0f);
  if (AudioBackend* b = system().backend())
    for (const Voice& v : voices_) b->setVoicePitch(v.id, pitch_);
}

void AudioSource::setLoop(bool on) { loop_ = on; }

void AudioSource::startVoice(const AudioClip& clip, float volumeScale, bool main) {
  AudioSystem& sys = system();
  Voice v{sys.newVoiceId(), &clip, 0, std::max(0.0f, volumeScale), main};
  voices_.push_back(v);
  // Without this the system would never advance the voice and it would not end. Repeated adds are
  // ignored, and the source stays listed until it is disabled.
  sys.addSource(*this);
  if (AudioBackend* b = sys.backend()) {
    b->startVoice(v.id, clip, gainOf(v), pitch_, main && loop_);
    // A one-shot begun on a paused source must be held on the device too, since advance() does not
    // move it until unPause().
    if (paused_) b->setVoicePaused(v.id, true);
  }
}

void AudioSource::stopVoices(bool mainOnly) {
  // With no current engine the system is not looked up: the voices are dropped without a device
  // call.
  AudioBackend* b = Engine::currentOrNull() ? system().backend() : nullptr;
  std::erase_if(voices_, [&](const Voice& v) {
    if (mainOnly && !v.main) return false;
    if (b) b->stopVoice(v.id);
    return true;
  });
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '" + gameObject().path() + "' cannot play while it is inactive or disabled");
    return;
  }
  if (!clip_) {
    Log::warning("audio source on '" + gameObject().path() + "' has no clip to play");
    return;
  }
  // Only the main voice is replaced; one-shots already sounding carry on.
  stopVoices(true);
  paused_ = false;
  startVoice(*clip_, 1, true);
}

void AudioSource::playOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip) {
    Log::warning("audio source on '" + gameObject().path() + "': one-shot without a clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '" + gameObject().path() + "' cannot play while it is inactive or disabled");
    return;
  }
  startVoice(*clip, volumeScale, false);
}

void AudioSource::stop() {
  stopVoices(false);
  paused_ = false;
}

void AudioSource::pause() {
  if (paused_) return;
  paused_ = true;
  if (AudioBackend* b = system().backend())
    for (const Voice& v : voices_) b->setVoicePaused(v.id, true);
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioBackend* b = system().backend())
    for (const Voice& v : voices_) b->setVoicePaused(v.id, false);
}

bool AudioSource::isPlaying() const { return !paused_ && !voices_.empty(); }

float AudioSource::timeSeconds() const {
  for (const Voice& v : voices_)
    if (v.main) return v.positionSeconds;
  return 0;
}

void AudioSource::advance(float seconds) {
  if (paused_ || voices_.empty()) return;
  // Playing backwards takes as long as forwards, so only the size of the pitch counts: at -2 a 1 s
  // clip ends after 0.5 s.
  const float rate = std::fabs(pitch_);
  AudioBackend* b = system().backend();
  std::erase_if(voices_, [&](Voice& v) {
    const float length = v.clip->lengthSeconds();
    v.positionSeconds += seconds * rate;
    if (v.positionSeconds < length) return false;
    // Only the main voice loops. The length check keeps fmod from dividing by zero, so a
    // zero-length clip ends on its first advance even when looping.
    if (v.main && loop_ && length > 0) {
      // Keeps the overshoot so the loop does not drift: in a 1 s clip, 1.03 s becomes 0.03 s.
      v.positionSeconds = std::fmod(v.positionSeconds, length);
      return false;
    }
    if (b) b->stopVoice(v.id);
    return true;
  });
}

void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
  stop();
  system().removeSource(*this);
}

}  // namespace engine
