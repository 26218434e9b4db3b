#include "pages/GameSound.h"

#include "platform/audio/audio_listener.h"
#include "platform/engine.h"

namespace GameSound {

void SetAudioListenersEnabled(bool on) {
  if (!engine::world::currentOrNull()) return;
  // Active objects only, but disabled listeners too: switching back on has to find the ones
  // that were switched off.
  for (engine::GameObject* o : engine::world::allSceneObjects(false))
    for (engine::AudioListener* l : o->getComponents<engine::AudioListener>()) l->setEnabled(on);
}

}  // namespace GameSound
