#pragma once
// What the audio model asks of a sound device. The model owns all timing (when a voice ends,
// what is playing); a backend only makes the sound. With no backend installed the game runs
// silent and behaves the same, which is how tests and --headless run.
//
// Gains are linear 0..1. A voice's gain already includes its source's volume, one-shot scale
// and mute; the master gain is the listener volume (0 while no AudioListener is enabled).
// Calls for a voice the backend no longer knows (it finished on the device first) are ignored.
#include <cstdint>

namespace engine {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void startVoice(uint64_t voice, const AudioClip& clip, float gain, float pitch, bool loop) = 0;
  virtual void stopVoice(uint64_t voice) = 0;
  virtual void setVoiceGain(uint64_t voice, float gain) = 0;
  virtual void setVoicePitch(uint64_t voice, float pitch) = 0;
  // A source's own pause (AudioSource::pause), not the listener's.
  virtual void setVoicePaused(uint64_t voice, bool paused) = 0;
  virtual void setMasterGain(float gain) = 0;
  // The listener's pause: every voice holds where it is until unpaused.
  virtual void setPaused(bool paused) = 0;
};

}  // namespace engine
