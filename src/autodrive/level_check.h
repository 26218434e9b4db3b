#pragma once
// Checking a level layout the way the game's own levels are proved: the layout is built for
// each vehicle and played in a level scene by the level solver, with real physics and the
// driving inputs alone. Used by `spoton --check-level`, shared codes and generated levels.
#include <string>
#include <vector>

#include "scenes/level_content.h"

namespace engine {
class Engine;
}

namespace autodrive {

struct VehicleCheck {
  int vehicle = 0;
  std::string name;
  bool parked = false;
  double solverSeconds = 0; // the level's clock when the solver had parked
  double parSeconds = 0;    // a careful driver on the solver's path (whole seconds, rounded up)
  double limitSeconds = 0;  // the time challenge's limit for this vehicle
  double difficulty = 0;    // the figure of the solver's first plan
  int reversals = 0, collisions = 0;
  double plannedLengthM = 0;
  std::string problem;      // empty when parked cleanly
};

struct LevelCheckReport {
  std::vector<VehicleCheck> vehicles;
  std::vector<std::string> problems;  // one sentence each; empty when every vehicle parked
  std::vector<std::string> warnings;  // parked, but over the time challenge's limit
  // The level's figure as the game's levels carry it: the mean of the car's, the bus's and the
  // truck's (of every vehicle checked when those three are not among them).
  double difficulty = 0;
  bool ok() const { return problems.empty(); }
};

// Plays `layout` in place of level index `slot` with each vehicle of `vehicles` (indices into
// the vehicle data) in `engine`, which must have the game's scenes registered. The slot's own
// layout is back in place afterwards. Progress goes wherever the engine's preferences go: run
// it on an engine whose store is in memory.
LevelCheckReport checkLevel(engine::Engine& engine, const LevelLayout& layout, const std::vector<int>& vehicles, int slot = 0);

}  // namespace autodrive
