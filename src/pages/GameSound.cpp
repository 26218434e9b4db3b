#include "pages/GameSound.h"

#include "platform/audio/audio_listener.h"
#include "platform/engine.h"

namespace GameSound {

void SetAudioListenersEnabled(bool on) {
  engine::Engine* e = engine::Engine::currentOrNull();
  if (!e) return;
  // Active objects only, but disabled listeners too: switching back on has to find the ones
  // that were switched off.
  for (engine::GameObject* o : e->allSceneObjects(false))
    for (engine::AudioListener* l : o->getComponents<engine::AudioListener>()) l->setEnabled(on);
}

}  // namespace GameSound
