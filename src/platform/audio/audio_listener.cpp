/*
 * Links the listener component to AudioSystem, which holds the state: the static switches go to
 * the current engine, while enabling and disabling go to the engine that owns the object.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"

namespace engine {

void AudioListener::reflect(Reflector<AudioListener>& r) {
  r.staticField("volume", [] { return toJson(AudioListener::volume()); })
      .staticField("pause", [] { return AudioListener::isPaused(); });
}

float AudioListener::volume() { return Engine::current().system<AudioSystem>().volume(); }
void AudioListener::setVolume(float v) { Engine::current().system<AudioSystem>().setVolume(v); }
bool AudioListener::isPaused() { return Engine::current().system<AudioSystem>().paused(); }
void AudioListener::setPause(bool p) { Engine::current().system<AudioSystem>().setPaused(p); }

void AudioListener::onEnable() { gameObject().engine().system<AudioSystem>().addListener(*this); }
// The system drops the listener and recomputes the master gain, so disabling the last one silences
// the output.
void AudioListener::onDisable() { gameObject().engine().system<AudioSystem>().removeListener(*this); }

}  // namespace engine
