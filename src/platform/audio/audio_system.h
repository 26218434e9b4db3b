#pragma once
// The audio model of one engine: the listener's volume and pause, the enabled listeners, the
// playing sources and the (optional) backend that makes the sound. Voices advance by the
// frame's real time in step 1 of the frame, unless the listener is paused.
#include <memory>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {

class AudioBackend;
class AudioListener;
class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  void beginFrame() override;

  // Installs a sound device (nullptr: silent). Voices already playing continue silently.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  float volume() const { return volume_; }
  void setVolume(float v);
  bool paused() const { return paused_; }
  void setPaused(bool p);
  // An enabled AudioListener exists on an active object.
  bool hasActiveListener() const;
  // Silences the output while a host overlay covers the game, whatever the listeners say.
  bool hostMuted() const { return hostMuted_; }
  void setHostMuted(bool muted);
  float masterGain() const;

  void addListener(AudioListener& l);
  void removeListener(AudioListener& l);
  void addSource(AudioSource& s);
  void removeSource(AudioSource& s);
  uint64_t newVoiceId() { return nextVoice_++; }

 private:
  void pushMaster();
  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  float volume_ = 1;
  bool paused_ = false;
  bool hostMuted_ = false;
  std::vector<Handle<AudioListener>> listeners_;
  std::vector<Handle<AudioSource>> sources_;
  uint64_t nextVoice_ = 1;
};

}  // namespace engine
