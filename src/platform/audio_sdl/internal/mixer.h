#pragma once
// The software mixer behind the SDL sound device (no SDL here, so tests drive it directly).
//
// Voices play mono clips into an interleaved stereo float buffer at the device's rate, each
// with its own gain, pitch (rate; negative plays backwards, 0 holds), loop flag and pause, all
// under one master gain and one global pause. Gain changes are ramped over one buffer so that a
// volume step never clicks. The sum passes through a soft limiter, so many voices at once get
// quieter instead of clipping harshly.
//
// Not thread-safe: the backend holds the device lock around every call.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct MixerClip {
  int sampleRate = 48000;
  const std::vector<float>* samples = nullptr;  // mono; must outlive the voices playing it
};

class Mixer {
 public:
  explicit Mixer(int deviceRate) : deviceRate_(deviceRate) {}

  void start(uint64_t voice, const MixerClip& clip, float gain, float pitch, bool loop);
  void stop(uint64_t voice);
  void setGain(uint64_t voice, float gain);
  void setPitch(uint64_t voice, float pitch);
  void setVoicePaused(uint64_t voice, bool paused);
  void setMasterGain(float gain) { masterTarget_ = gain; }
  void setPaused(bool paused) { paused_ = paused; }

  // Fills `frames` stereo frames (2 * frames floats). Finished one-shot voices are dropped.
  void mix(float* out, int frames);

  size_t voiceCount() const { return voices_.size(); }
  bool has(uint64_t voice) const { return voices_.count(voice) > 0; }

 private:
  struct Voice {
    MixerClip clip;
    double position = 0;  // in clip samples
    float gain = 0, targetGain = 0;
    float pitch = 1;
    bool loop = false;
    bool paused = false;
  };
  int deviceRate_;
  std::unordered_map<uint64_t, Voice> voices_;
  float master_ = 1, masterTarget_ = 1;
  bool paused_ = false;
  std::vector<float> scratch_;
};

}  // namespace engine
