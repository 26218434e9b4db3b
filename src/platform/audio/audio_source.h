#pragma once
// Plays clips: one main clip (play/stop, optionally looping) and any number of one-shots on
// top, each with its own volume scale. Time runs on the real clock like a sound device (game
// time scale does not slow sounds), and stands still while the listener is paused.
//
// isPlaying() is true while the main clip or any one-shot still sounds (held by the listener's
// pause counts; the source's own pause() does not). stop() ends the main clip and every
// one-shot. Deactivating or disabling the source stops it. Pitch changes the rate: a 1 s clip
// at pitch 2 lasts 0.5 s (pitch 0 holds it).
#include <cstdint>
#include <vector>

#include "platform/core/reflect.h"

namespace engine {

class AudioClip;
class AudioSystem;

class AudioSource : public Behaviour {
  SPOTON_COMPONENT(AudioSource, Behaviour)
 public:
  const AudioClip* clip() const { return clip_; }
  void setClip(const AudioClip* clip) { clip_ = clip; }
  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void setPitch(float p);   // clamped to -3..3
  bool loop() const { return loop_; }
  void setLoop(bool on);
  bool mute() const { return mute_; }
  void setMute(bool on);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the main clip from its beginning (restarting it if it plays). Refused with a
  // warning on a source that is not active and enabled, or with no clip.
  void play();
  void playOneShot(const AudioClip* clip, float volumeScale = 1);
  void stop();
  void pause();
  void unPause();
  bool isPaused() const { return paused_; }

  bool isPlaying() const;
  // Seconds into the main clip (0 when it is not playing).
  float timeSeconds() const;
  int voiceCount() const { return static_cast<int>(voices_.size()); }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioSystem;
  struct Voice {
    uint64_t id;
    const AudioClip* clip;
    float positionSeconds;  // into the clip
    float volumeScale;
    bool main;
  };
  float gainOf(const Voice& v) const;
  void startVoice(const AudioClip& clip, float volumeScale, bool main);
  void stopVoices(bool mainOnly);
  // Moves the voices on by real seconds and drops those that ended (AudioSystem calls it).
  void advance(float seconds);
  void pushGains();
  AudioSystem& system() const;

  const AudioClip* clip_ = nullptr;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  bool paused_ = false;
  std::vector<Voice> voices_;
};

}  // namespace engine
