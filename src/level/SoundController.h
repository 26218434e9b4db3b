#pragma once
// SoundController: the short interface and event sounds of a scene (click, back, engine start,
// level complete, horn) on one audio source. Every scene has one; the latest to start is
// SoundController::Static, through which the other components play their sounds.
//
// A new sound cuts off the one still playing, and nothing starts while the audio listener is
// paused. The click and back sounds stop the source even then (so they silence it while
// paused); the others leave it alone when they do not play.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class SoundController : public engine::Behaviour {
  SPOTON_COMPONENT(SoundController, engine::Behaviour)
 public:
  const engine::AudioClip* BtnSound = nullptr;       // click, also the stars sound
  const engine::AudioClip* BackSound = nullptr;      // back / confirm
  const engine::AudioClip* EngineSound = nullptr;    // engine start
  const engine::AudioClip* LevComptSound = nullptr;  // level complete
  const engine::AudioClip* HornSound = nullptr;      // horn
  // Only entry 0 is used; the parking goal reads whether it is playing.
  std::vector<engine::Handle<engine::AudioSource>> audioSources;

  // The player of the current scene, or empty before any scene's player has started.
  static engine::Handle<SoundController> Static;

  void PlayButtonClickSound();
  void playBackSound();
  void PlayStartEngineSound();
  void PlayLevlComptSound();
  void PlayHornSound();
  void PlayStarsSound();

  // Whether source 0 still sounds (false without one).
  bool isPlaying() const;

  void onStart() override;

  // Plays on the current scene's player, if there is one (callers need not check).
  static void Play(void (SoundController::*operation)());

 private:
  engine::AudioSource* source() const;
  void stopSource();
  void switchTo(const engine::AudioClip* clip);
};
