/*
 * Mixes the voices into one mono scratch buffer, then applies the master gain and limiter and
 * writes the result to both stereo channels. Setters only store targets or flags; mix() acts on
 * them at the next buffer. A voice leaves through stop() or by running off either end of its clip
 * without looping.
 */
#include "platform/audio_sdl/internal/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Mixer::start(uint64_t voice, const MixerClip& clip, float gain, float pitch, bool loop) {
  if (!clip.samples || clip.samples->empty()) return;
  Voice v;
  v.clip = clip;
  // Gain and target start equal, so a new voice begins at full gain instead of ramping up from
  // zero.
  v.gain = v.targetGain = std::max(gain, 0.0f);
  v.pitch = pitch;
  v.loop = loop;
  // Backwards from the end.
  if (pitch < 0) v.position = static_cast<double>(clip.samples->size() - 1);
  voices_[voice] = v;
}

void Mixer::stop(uint64_t voice) { voices_.erase(voice); }

void Mixer::setGain(uint64_t voice, float gain) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.targetGain = std::max(gain, 0.0f);
}
void Mixer::setPitch(uint64_t voice, float pitch) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
}
void Mixer::setVoicePaused(uint64_t voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (frames <= 0) return;
  scratch_.assign(static_cast<size_t>(frames), 0.0f);
  if (!paused_) {
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      const std::vector<float>& s = *v.clip.samples;
      const double n = static_cast<double>(s.size());
      // Clip samples per output frame: a 24000 Hz clip at pitch 2 on a 48000 Hz device steps by 1.
      const double step = static_cast<double>(v.pitch) * v.clip.sampleRate / deviceRate_;
      bool finished = false;
      if (!v.paused) {
        // From gain 0 to 1 over 4 frames the factors are 0, 0.25, 0.5 and 0.75; the target itself
        // is reached at the next buffer.
        const float g0 = v.gain, dg = (v.targetGain - v.gain) / frames;
        for (int i = 0; i < frames; ++i) {
          if (v.position < 0 || v.position >= n) {
            if (!v.loop) {
              finished = true;
              break;
            }
            v.position = std::fmod(v.position, n);
            // fmod keeps the sign, so backwards loops need this: with 100 samples, -1.5 becomes
            // 98.5.
            if (v.position < 0) v.position += n;
          }
          // Linear interpolation between neighbouring samples (wrapping for loops).
          const size_t a = static_cast<size_t>(v.position);
          size_t b = a + 1;
          // The last sample has no right neighbour: a loop blends into sample 0, a one-shot holds
          // its value.
          if (b >= s.size()) b = v.loop ? 0 : a;
          const float frac = static_cast<float>(v.position - static_cast<double>(a));
          scratch_[static_cast<size_t>(i)] += (s[a] + (s[b] - s[a]) * frac) * (g0 + dg * static_cast<float>(i));
          v.position += step;
        }
        v.gain = v.targetGain;
      }
      // erase() returns the following iterator, so the loop header must not advance it again.
      it = finished ? voices_.erase(it) : std::next(it);
    }
  }
  // The master gain ramps across the buffer too; the pause only silences (voices hold).
  const float m0 = master_, dm = (masterTarget_ - master_) / frames;
  for (int i = 0; i < frames; ++i) {
    const float x = scratch_[static_cast<size_t>(i)] * (m0 + dm * static_cast<float>(i));
    // Soft limiter: transparent below 0.6, approaches 1 smoothly above.
    const float ax = std::abs(x);
    // An input of 1.0 gives 0.6 + 0.4 * tanh(1), about 0.905; copysign restores the sign.
    const float y = ax <= 0.6f ? x : std::copysign(0.6f + 0.4f * std::tanh((ax - 0.6f) / 0.4f), x);
    out[2 * i] = out[2 * i + 1] = y;
  }
  master_ = masterTarget_;
}

}  // namespace engine
