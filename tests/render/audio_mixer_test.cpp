// The software mixer and the synthesised clips, without a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio_sdl/builtin_clips.h"
#include "platform/audio_sdl/internal/mixer.h"

using namespace engine;

namespace {

// Left channel of `frames` mixed frames.
std::vector<float> run(Mixer& m, int frames) {
  // Frames are interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i
  // + 1. Voices keep their position in the mixer, so a second run continues where the first ended.
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  m.mix(out.data(), frames);
  std::vector<float> left;
  for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(i) * 2]);
  return left;
}

// Every sample has a different value, so an output value tells which position was read. The mixers
// are handed a pointer to this vector, and at namespace scope it outlives them all.
const std::vector<float> kRamp = [] {
  std::vector<float> s(100);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.004f * static_cast<float>(i);  // 0 .. 0.396
  return s;
}();

}  // namespace

TEST(Mixer, PlaysAClipOnceAtItsGainAndThenDropsIt) {
  Mixer m(48000);
  m.start(1, {48000, &kRamp}, 0.5f, 1, false);
  const auto out = run(m, 150);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(out[i], kRamp[i] * 0.5f, 1e-6f) << i;
  // The clip ends inside this buffer, so the remaining 50 frames must be exact silence and not
  // leftover data.
  for (int i = 100; i < 150; ++i) EXPECT_EQ(out[i], 0.0f);
  EXPECT_FALSE(m.has(1));
}

TEST(Mixer, LoopsPitchesAndPlaysBackwards) {
  Mixer m(48000);
  m.start(1, {48000, &kRamp}, 1, 1, true);
  auto out = run(m, 250);
  // Frame 230 is two full passes of 100 samples plus 30.
  EXPECT_NEAR(out[230], kRamp[30], 1e-6f) << "a loop starts over";
  EXPECT_TRUE(m.has(1));

  Mixer fast(48000);
  fast.start(2, {48000, &kRamp}, 1, 2, false);
  // At two samples a frame the 100 samples last 50 frames, so 60 frames run past the end.
  out = run(fast, 60);
  EXPECT_NEAR(out[10], kRamp[20], 1e-6f) << "pitch 2 reads twice as fast";
  EXPECT_FALSE(fast.has(2)) << "and ends in half the time";

  // A clip made at half the device's rate plays at its own speed.
  Mixer resample(48000);
  // 24000 / 48000 advances half a sample per frame: frame 20 reads sample 10, and frame 1 falls
  // midway between 0 and 0.004, giving 0.002.
  resample.start(3, {24000, &kRamp}, 1, 1, false);
  out = run(resample, 21);
  EXPECT_NEAR(out[20], kRamp[10], 1e-6f);
  EXPECT_NEAR(out[1], (kRamp[0] + kRamp[1]) / 2, 1e-6f) << "between samples it interpolates";

  Mixer back(48000);
  // A negative pitch starts at the last sample, so frame 0 reads 99 and frame 4 reads 95.
  back.start(4, {48000, &kRamp}, 1, -1, false);
  out = run(back, 5);
  EXPECT_NEAR(out[0], kRamp[99], 1e-6f);
  EXPECT_NEAR(out[4], kRamp[95], 1e-6f);

  Mixer held(48000);
  held.start(5, {48000, &kRamp}, 1, 1, false);
  (void)run(held, 40);
  // The 40 frames before leave the position at 40. With no advance the voice repeats 0.16 and
  // never reaches its end, so it is kept although it doesn't loop.
  held.setPitch(5, 0);
  out = run(held, 500);
  EXPECT_NEAR(out[499], kRamp[40], 1e-6f) << "pitch 0 holds the sound where it is";
  EXPECT_TRUE(held.has(5));
}

TEST(Mixer, PauseHoldsEveryVoiceAndGainChangesRampWithoutAStep) {
  Mixer m(48000);
  m.start(1, {48000, &kRamp}, 1, 1, false);
  (void)run(m, 10);
  m.setPaused(true);
  // Far longer than the 90 samples left, so a voice that advanced while paused would have ended.
  auto out = run(m, 1000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
  m.setPaused(false);
  out = run(m, 1);
  EXPECT_NEAR(out[0], kRamp[10], 1e-6f) << "it goes on where it was held";

  // One voice's own pause.
  m.setVoicePaused(1, true);
  EXPECT_EQ(run(m, 5)[4], 0.0f);
  m.setVoicePaused(1, false);
  // The single frame after the mixer's pause used up sample 10, so 11 comes next.
  EXPECT_NEAR(run(m, 1)[0], kRamp[11], 1e-6f);

  // A gain step is spread over the next buffer.
  const std::vector<float> ones(2000, 0.5f);
  Mixer g(48000);
  // A constant signal, looped so that it can't run out: any change in the output comes from the
  // gain.
  g.start(1, {48000, &ones}, 1, 1, true);
  (void)run(g, 10);
  g.setGain(1, 0);
  // The ramp from 1 to 0 spans these 100 frames, so frame 50 has half the gain: 0.5 * 0.5 = 0.25.
  // The next buffer is already at the target.
  out = run(g, 100);
  EXPECT_NEAR(out[0], 0.5f, 0.01f);
  EXPECT_NEAR(out[50], 0.25f, 0.01f);
  EXPECT_NEAR(run(g, 10)[5], 0.0f, 1e-6f);
  // The voice's own gain goes back up so that only the master gain can cause the silence. The
  // discarded run lets both ramps finish.
  g.setGain(1, 1);
  g.setMasterGain(0);
  (void)run(g, 100);
  EXPECT_EQ(run(g, 10)[5], 0.0f) << "master gain 0 is silence";
}

TEST(Mixer, ManyLoudVoicesAreLimitedInsteadOfClipping) {
  const std::vector<float> loud(500, 0.9f);
  Mixer m(48000);
  // Eight voices of 0.9 add up to 7.2. The limiter must bring that under 1 but keep it above 0.95,
  // from the first frame on.
  for (uint64_t v = 1; v <= 8; ++v) m.start(v, {48000, &loud}, 1, 1, false);
  const auto out = run(m, 100);
  for (float v : out) {
    EXPECT_LE(v, 1.0f);
    EXPECT_GT(v, 0.95f);
  }
  m.start(9, {48000, nullptr}, 1, 1, false);
  EXPECT_FALSE(m.has(9)) << "a clip without samples plays nothing";
}

TEST(BuiltInClips, EveryClipIsRegisteredAudibleAndWithinRange) {
  registerBuiltInClips();
  for (const char* name : {"click", "back", "engine_start", "engine_loop", "horn", "level_complete", "crash"}) {
    SCOPED_TRACE(name);
    const SynthClip* c = findBuiltInClip(name);
    ASSERT_NE(c, nullptr);
    const AudioClip* registered = AudioClip::find(name);
    ASSERT_NE(registered, nullptr);
    EXPECT_FLOAT_EQ(registered->lengthSeconds(), c->lengthSeconds());
    float peak = 0;
    double energy = 0;
    for (float v : c->samples) {
      peak = std::max(peak, std::abs(v));
      energy += static_cast<double>(v) * v;
    }
    EXPECT_LE(peak, 0.8f);
    // This is the root mean square over the whole clip, so one loud peak in near silence doesn't
    // pass.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(c->samples.size())), 0.02) << "too quiet";
    if (std::string(name) != "engine_loop") {  // a loop starts mid-wave on purpose
      EXPECT_LT(std::abs(c->samples.front()), 0.05f) << "starts without a click";
    }
  }
  EXPECT_NEAR(findBuiltInClip("engine_loop")->lengthSeconds(), 1.0f, 1e-6f);
  EXPECT_EQ(findBuiltInClip("nope"), nullptr);
}

TEST(BuiltInClips, EngineLoopJoinsWithoutAJump) {
  const auto& s = findBuiltInClip("engine_loop")->samples;
  float biggestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
  // When looping, the last sample is followed by the first, so that step is held against the
  // largest one between neighbours. The extra 1% leaves room for rounding.
  EXPECT_LE(std::abs(s.front() - s.back()), biggestStep * 1.01f) << "the wrap is no bigger than any step inside";
}
