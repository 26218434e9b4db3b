// The audio model over real time: one-shots, the listener's pause and volume, listeners.
#include <gtest/gtest.h>

#include <map>

#include "support/engine_fixture.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"

namespace ui_test {
namespace {

using namespace engine;

// Records what the model asks of the device.
struct RecordingBackend : AudioBackend {
  std::map<uint64_t, float> voices;  // playing voice -> gain
  // Starts at a value that no volume produces, so a test sees whether the model has set it.
  float master = -1;
  bool paused = false;
  void startVoice(uint64_t v, const AudioClip&, float gain, float, bool) override { voices[v] = gain; }
  void stopVoice(uint64_t v) override { voices.erase(v); }
  void setVoiceGain(uint64_t v, float gain) override {
    // Ignores unknown voices, since a plain assignment would put a stopped voice back into the map
    // and spoil the checks for emptiness.
    if (voices.count(v)) voices[v] = gain;
  }
  void setVoicePitch(uint64_t, float) override {}
  void setVoicePaused(uint64_t, bool) override {}
  void setMasterGain(float g) override { master = g; }
  void setPaused(bool p) override { paused = p; }
};

class AudioTest : public testing_support::EngineTest {
 protected:
  AudioTest() {
    auto b = std::make_unique<RecordingBackend>();
    // Ownership moves to the audio system on the next line, so this plain pointer is kept to look
    // at the recordings.
    device = b.get();
    world::system<AudioSystem>().setBackend(std::move(b));
    listener = &GameObject::create("Camera").addComponent<AudioListener>();
    source = &GameObject::create("SoundController").addComponent<AudioSource>();
    source->setVolume(0.8f);
    click = &AudioClip::registerClip("test-click", 0.2f);
    complete = &AudioClip::registerClip("test-complete", 1.0f);
  }
  RecordingBackend* device;
  AudioListener* listener;
  AudioSource* source;
  const AudioClip* click;
  const AudioClip* complete;
};

TEST_F(AudioTest, OneShotPlaysForItsLengthOnRealTime) {
  Time::setTimeScale(0);  // sounds do not follow game time
  source->playOneShot(complete, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  ASSERT_EQ(device->voices.size(), 1u);
  EXPECT_FLOAT_EQ(device->voices.begin()->second, 0.4f) << "source volume x one-shot scale";
  steps(45, 0.02f);  // 0.9 s
  EXPECT_TRUE(source->isPlaying());
  steps(6, 0.02f);  // 1.02 s
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->voices.empty()) << "the device was told to stop it";
}

TEST_F(AudioTest, StopEndsEveryOneShotAndTheMainClip) {
  source->setClip(complete);
  source->play();
  source->playOneShot(click);
  source->playOneShot(click);
  // The main clip and two overlapping one-shots each take a voice of their own.
  EXPECT_EQ(source->voiceCount(), 3);
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->voices.empty());
}

TEST_F(AudioTest, ListenerPauseHoldsSoundsWhereTheyAre) {
  source->playOneShot(complete);
  steps(25, 0.02f);  // half-way
  AudioListener::setPause(true);
  EXPECT_TRUE(device->paused);
  // Two seconds, twice the clip's length, so a sound that went on running would have ended.
  steps(100, 0.02f);
  EXPECT_TRUE(source->isPlaying()) << "held, not ended";
  AudioListener::setPause(false);
  // 25 frames before the pause and 24 after it make 0.98 s. The two that follow reach 1.02 s and
  // pass the end.
  steps(24, 0.02f);
  EXPECT_TRUE(source->isPlaying());
  steps(2, 0.02f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, LoopingMainClipPlaysUntilStoppedOrDisabled) {
  source->setClip(click);
  source->setLoop(true);
  source->play();
  // One second is five times the clip's 0.2 s, so it has to have wrapped around, and the position
  // stays below the length.
  steps(50, 0.02f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(source->timeSeconds(), 0.2f);
  source->gameObject().setActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(device->voices.empty());
  source->play();  // refused on an inactive object
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(logged("cannot play while it is inactive"));
}

TEST_F(AudioTest, MasterGainFollowsVolumeAndEnabledListeners) {
  AudioListener::setVolume(0.6f);
  EXPECT_FLOAT_EQ(device->master, 0.6f);
  // Values above 1 are clamped, so 7 reads back as 1.
  AudioListener::setVolume(7);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
  // The volume itself stays at 1 meanwhile, which is why enabling the listener again brings the
  // gain straight back.
  listener->setEnabled(false);  // what the advert dispatcher does during a video
  EXPECT_FLOAT_EQ(device->master, 0);
  listener->setEnabled(true);
  EXPECT_FLOAT_EQ(device->master, 1);
  source->setMute(true);
  source->playOneShot(click);
  EXPECT_FLOAT_EQ(device->voices.begin()->second, 0) << "a muted source plays silently";
}

// At pitch 2 the one-second clip lasts 0.5 s: it still plays after 24 frames (0.48 s) and is over
// after 26 (0.52 s).
TEST_F(AudioTest, PitchChangesHowLongAClipLasts) {
  source->setPitch(2);
  source->playOneShot(complete);
  steps(24, 0.02f);
  EXPECT_TRUE(source->isPlaying());
  steps(2, 0.02f);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace ui_test
