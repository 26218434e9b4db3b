#pragma once
// Coaching after a run: the player's drive against the solver's plan for the same task, and
// the largest mistake named in a sentence with its figure ("停车差了 40 厘米"). Plain geometry on
// the recorded track, the plan and the hits of the run: usable without a scene, and tested so.
//
// Each kind of mistake is measured and divided by what still counts as well done (a hit always
// counts most); the largest above 1 is named, or a word of praise when none is.
#include <string>
#include <vector>

#include "assists/ReplayRecorder.h"
#include "autodrive/hybrid_astar.h"

namespace coaching {

enum class Mistake { None, Hit, StoppedShort, StoppedTooFar, Crooked, OffCentre, ReversedTooFar, TurnedLate, TurnedEarly };

struct Hit {
  std::string kind;            // "cone", "kerb", ... (the obstacle's kind name)
  bool left = false, rear = false;  // where on the body it was struck
};

struct Drive {
  std::vector<ReplayRecording::Pose> track;  // the vehicle's origin, every kTrackSteps steps
  uint32_t controlStep = 0;                  // the first step the driver had control
  std::vector<Hit> hits;
  double seconds = 0;                        // the run's time with control
};

struct Task {
  autodrive::ParkingProblem problem;         // the start, the bay (goalBox) and the vehicle
  autodrive::PlannedPath plan;               // the solver's way in (rear-axle poses)
  bool backIn = false;                       // the bay is backed into
  double planSeconds = 0;                    // a careful driver on the plan
};

struct Advice {
  Mistake mistake = Mistake::None;
  double figure = 0;    // metres, or degrees for Crooked
  double severity = 0;  // the figure over its tolerance
  std::string text;     // one or two Chinese sentences
};

Advice adviseOn(const Drive& drive, const Task& task);

// The sentence for a mistake and its figure (also for tests and the closing pictures).
std::string sentenceFor(Mistake m, double figure, const Hit* hit = nullptr, bool backIn = false);

}  // namespace coaching
