#pragma once
// The SDL2 sound device as AudioSystem's backend (platform-internal). Voices are mixed by Mixer
// on SDL's audio thread; every call from the game takes the device lock for a moment.
//
// Sample data comes from the built-in clips (builtin_clips.h) by clip name. A clip the game
// registered under another name has no samples: it plays silently (warned once), and the audio
// model's timing still holds.
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
 public:
  // Opens the default output device; nullptr (and `error` filled) when there is none.
  static std::unique_ptr<SdlAudioBackend> open(std::string* error);
  ~SdlAudioBackend() override;

  void startVoice(uint64_t voice, const AudioClip& clip, float gain, float pitch, bool loop) override;
  void stopVoice(uint64_t voice) override;
  void setVoiceGain(uint64_t voice, float gain) override;
  void setVoicePitch(uint64_t voice, float pitch) override;
  void setVoicePaused(uint64_t voice, bool paused) override;
  void setMasterGain(float gain) override;
  void setPaused(bool paused) override;

  int sampleRate() const;
  const char* driverName() const;

 private:
  SdlAudioBackend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
