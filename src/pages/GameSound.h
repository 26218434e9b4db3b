#pragma once
// Switching the game's sound off and on around adverts: every audio listener in the loaded
// scenes (those on active objects, enabled or not) is disabled or enabled.
namespace GameSound {

void SetAudioListenersEnabled(bool on);

}  // namespace GameSound
