#pragma once
// The game's sounds, synthesised at start-up so that no sound files need to ship or download.
// Nothing here touches SDL: headless runs register the same clips (names and lengths), so game
// code finds them and "is playing" lasts exactly as long as with a sound device.
//
//   "click"           button press, 30 ms
//   "back"            back / confirm blip, 0.12 s
//   "engine_start"    starter cranking, then the engine catching, 1.5 s
//   "engine_loop"     engine idle, 1 s, loops seamlessly (play it looping; pitch follows revs)
//   "horn"            car horn, 0.6 s
//   "level_complete"  rising chime, 1.3 s
//   "crash"           thump of a collision, 0.5 s
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SynthClip {
  std::string name;
  int sampleRate = 48000;
  std::vector<float> samples;  // mono, -1..1
  float lengthSeconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

// Made on first use and kept for the life of the program.
const std::vector<SynthClip>& builtInClips();
const SynthClip* findBuiltInClip(std::string_view name);
// Registers every built-in clip with AudioClip (safe to call again).
void registerBuiltInClips();

}  // namespace engine
