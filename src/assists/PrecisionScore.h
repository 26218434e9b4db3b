#pragma once
// PrecisionScore: when the level-complete panel opens, how well the vehicle sits in the bay:
// the distance between the vehicle's centre and the bay's (cm), the angle between their
// headings (degrees; a vehicle backed in counts as well aligned as one driven in), and a score
// of 0..100 from the two. Shown on the panel as "精准度"; the best score per level and vehicle
// is kept in the preference store. It pays nothing and no reward or star reads it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class PrecisionScore : public engine::Behaviour {
  SPOTON_COMPONENT(PrecisionScore, engine::Behaviour)
 public:
  // Full marks for the centre within this, none from it beyond kZeroCm (linear between).
  static constexpr float kFullCm = 5, kZeroCm = 120;
  static constexpr float kFullDeg = 1, kZeroDeg = 20;
  static constexpr float kCentreWeight = 0.6f;  // the heading takes the rest

  static int score(float centreCm, float headingDeg);
  // The heading error between two headings, 0..90 degrees (facing either way along the bay).
  static float headingError(float vehicleYawDeg, float bayYawDeg);
  // "PrecisionBest_<mode>_<level>_<vehicle>".
  static std::string bestKey(int mode, int level, int vehicle);

  // Set by the scene.
  engine::Handle<engine::GameObject> completePanel;
  engine::Handle<engine::Text> line;
  // Set when the replay plays: it shows the score but keeps nothing.
  bool keepBest = true;

  // The last result (valid once `rated`).
  bool rated = false;
  float centreCm = 0, headingErrorDeg = 0;
  int lastScore = 0, bestScore = 0;

  void onStart() override;
  void onUpdate() override;
  // Rates the vehicle where it stands now and shows the line.
  void rate();

 private:
  bool switchOn_ = true;
};
