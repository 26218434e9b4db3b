#pragma once
// PathAssist: in the first band of levels (0-9), the solver's way into the bay drawn on the
// ground while the player drives, behind its own switch (off by default). Green where the way
// goes forwards, orange where it backs up, a red mark at each change of direction. Once the
// player has parked the level (it has stars), the path is drawn faint: a reminder, not a lead.
#include <string>
#include <utility>
#include <vector>

#include "autodrive/hybrid_astar.h"

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace engine {
class Engine;
}

class PathAssist : public engine::Behaviour {
  SPOTON_COMPONENT(PathAssist, engine::Behaviour)
 public:
  static constexpr int kLastLevel = 9;
  static constexpr float kFullAlpha = 0.8f, kFaintAlpha = 0.25f;

  int pieces = 0, turnMarks = 0;
  float alpha = 0;

  void onStart() override;

  // Draws `path` on the ground under a new object `rootName`; returns the pieces and marks made.
  static std::pair<int, int> draw(engine::Engine& e, const autodrive::PlannedPath& path, float alpha, const std::string& rootName);
};
