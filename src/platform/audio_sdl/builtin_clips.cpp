#include "platform/audio_sdl/builtin_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio_clip.h"

namespace engine {
namespace {

constexpr int kRate = 48000;
constexpr double kTau = 6.283185307179586;

// Deterministic noise, so every run sounds the same.
class Noise {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }

 private:
  uint32_t state_ = 0x1234567u;
};

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

// Scales the clip so its loudest sample sits at `peak`.
void normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Short fades at both ends so no clip starts or stops with a click.
void fadeEnds(std::vector<float>& s, double seconds = 0.003) {
  const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

std::vector<float> click() {
  auto s = silence(0.03);
  Noise noise;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::exp(-t * 180);
    s[i] = static_cast<float>(env * (0.8 * std::sin(kTau * 2200 * t) + 0.35 * std::sin(kTau * 3300 * t)) +
                              0.25 * noise.next() * std::exp(-t * 900));
  }
  normalise(s, 0.6f);
  fadeEnds(s, 0.001);
  return s;
}

std::vector<float> back() {
  auto s = silence(0.12);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = t < 0.05 ? 880 : 620;  // two notes, falling
    phase += kTau * f / kRate;
    const double local = t < 0.05 ? t : t - 0.05;
    const double env = std::min(1.0, local * 400) * std::exp(-local * 35);
    s[i] = static_cast<float>(env * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
  }
  normalise(s, 0.5f);
  fadeEnds(s);
  return s;
}

// An engine note: firing pulses at `firingHz` made of a few harmonics, with a little roughness
// from cycle to cycle. `roughness` comes from a table indexed by cycle, so a loop of a whole
// number of cycles repeats seamlessly.
double engineSample(double phaseCycles, const std::vector<float>& roughness) {
  const double frac = phaseCycles - std::floor(phaseCycles);
  const size_t cycle = static_cast<size_t>(std::floor(phaseCycles)) % roughness.size();
  const double a = 1.0 + 0.25 * roughness[cycle];
  const double p = kTau * frac;
  double v = 0.6 * std::sin(p) + 0.35 * std::sin(2 * p + 0.5) + 0.22 * std::sin(3 * p + 1.1) + 0.12 * std::sin(5 * p);
  // The pulse of each firing: a quick swell that dies away within the cycle.
  const double x = frac * 12;
  v += 0.5 * x * std::exp(1 - x) - 0.1;
  return a * v;
}

std::vector<float> engineLoop() {
  const double firingHz = 32;  // 32 cycles in exactly one second: the loop joins cleanly
  auto s = silence(1.0);
  Noise noise;
  std::vector<float> rough(32);
  for (float& r : rough) r = noise.next();
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>(engineSample(t * firingHz, rough) + 0.04 * std::sin(kTau * 2 * t));
  }
  normalise(s, 0.55f);
  return s;
}

std::vector<float> engineStart() {
  auto s = silence(1.5);
  Noise noise;
  std::vector<float> rough(64);
  for (float& r : rough) r = noise.next();
  double phase = 0, crank = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    if (t < 0.75) {
      // Starter motor: a whine chopped by the compression strokes.
      crank += kTau * 9.5 / kRate;
      const double chop = 0.55 + 0.45 * std::sin(crank);
      v = chop * (0.5 * std::sin(kTau * 140 * t) + 0.25 * std::sin(kTau * 280 * t) + 0.12 * noise.next());
    }
    if (t > 0.6) {
      // The engine catches: revs flare up and settle to idle.
      const double k = t - 0.6;
      const double revs = 32 + 55 * std::exp(-k * 4) * std::min(1.0, k * 12);
      phase += revs / kRate;
      const double env = std::min(1.0, k * 6) * (t > 1.3 ? std::max(0.0, 1 - (t - 1.3) / 0.2) : 1.0);
      v += env * engineSample(phase, rough);
    }
    s[i] = static_cast<float>(v);
  }
  normalise(s, 0.6f);
  fadeEnds(s, 0.01);
  return s;
}

// A short sine pip; looped back to back it makes a steady tone (the period divides the clip).
std::vector<float> beep() {
  constexpr double kHz = 2000;
  auto s = silence(0.08);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>(0.5 * std::sin(kTau * kHz * t));
  }
  fadeEnds(s, 0.004);
  return s;
}

// The relay click of the turn indicators.
std::vector<float> tick() {
  auto s = silence(0.025);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<float>(std::exp(-t * 300) * std::sin(kTau * 1400 * t));
  }
  normalise(s, 0.4f);
  fadeEnds(s, 0.001);
  return s;
}

std::vector<float> horn() {
  auto s = silence(0.6);
  double p1 = 0, p2 = 0, lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    p1 += 415.0 / kRate;
    p2 += 498.0 / kRate;
    // Two buzzy tones (a real horn has a pair a minor third apart).
    auto buzz = [](double p) {
      const double f = p - std::floor(p);
      return f < 0.5 ? 1.0 : -1.0;
    };
    const double raw = 0.5 * buzz(p1) + 0.5 * buzz(p2);
    lp += (raw - lp) * 0.18;  // soften the edges
    const double env = std::min(1.0, t * 60) * std::min(1.0, (0.6 - t) * 25);
    s[i] = static_cast<float>(env * lp);
  }
  normalise(s, 0.5f);
  fadeEnds(s);
  return s;
}

std::vector<float> levelComplete() {
  auto s = silence(1.3);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C E G C
  for (int n = 0; n < 4; ++n) {
    const double start = n * 0.12;
    const double length = n == 3 ? 1.3 - start : 0.6;
    for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate - start;
      if (t > length) break;
      const double env = std::min(1.0, t * 300) * std::exp(-t * (n == 3 ? 2.6 : 5.0));
      const double f = notes[n];
      s[i] += static_cast<float>(env * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) +
                                        0.12 * std::sin(kTau * 3.01 * f * t)));
    }
  }
  normalise(s, 0.55f);
  fadeEnds(s, 0.01);
  return s;
}

std::vector<float> crash() {
  auto s = silence(0.5);
  Noise noise;
  double lp = 0, lp2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    lp += (noise.next() - lp) * 0.12;
    lp2 += (lp - lp2) * 0.2;
    const double thump = std::sin(kTau * (70 - 40 * t) * t) * std::exp(-t * 14);
    s[i] = static_cast<float>(1.2 * thump + 1.5 * lp2 * std::exp(-t * 9));
  }
  normalise(s, 0.7f);
  fadeEnds(s);
  return s;
}

std::vector<SynthClip> build() {
  std::vector<SynthClip> out;
  auto add = [&](const char* name, std::vector<float> samples) { out.push_back({name, kRate, std::move(samples)}); };
  add("click", click());
  add("back", back());
  add("engine_start", engineStart());
  add("engine_loop", engineLoop());
  add("horn", horn());
  add("sensor_beep", beep());
  add("indicator_tick", tick());
  add("level_complete", levelComplete());
  add("crash", crash());
  return out;
}

}  // namespace

const std::vector<SynthClip>& builtInClips() {
  static const std::vector<SynthClip> clips = build();
  return clips;
}

const SynthClip* findBuiltInClip(std::string_view name) {
  for (const SynthClip& c : builtInClips())
    if (c.name == name) return &c;
  return nullptr;
}

void registerBuiltInClips() {
  for (const SynthClip& c : builtInClips()) AudioClip::registerClip(c.name, c.lengthSeconds());
}

}  // namespace engine
