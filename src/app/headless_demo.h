#pragma once
// What the program does without a display: the level solver plays one career level by itself
// (the first with the car unless told otherwise) on simulated time, with real physics and the
// driver's inputs only, and prints how the drive goes.
#include <string>

namespace engine {
class Engine;
}

struct DemoChoice {
  int levelIndex = 0;           // 0..29
  std::string vehicle = "car";  // "car", "bus", "truck" or a vehicle index
  double seconds = 120;         // at most this much game time
};

// Returns the program's exit code: 0 after the drive (parked or not), 1 when the level did not
// start, 2 for a vehicle that does not exist.
int runHeadlessDemo(engine::Engine& engine, const DemoChoice& choice);
