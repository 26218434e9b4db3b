#pragma once
// HillStart: the driving test's hill start, on a stop line painted across the way up a hill.
// The object stands on the slope at the middle of the line, its forward axis pointing up the
// slope (pitched with it).
//
// The vehicle has to stop with its front bumper within lineToleranceM of the line, stand
// still (slower than stillKmh) for holdSeconds, and then move off up the hill without rolling
// back more than rollBackLimitM before its front bumper reaches the top of the slope
// (crestM past the line). Driving on more than missedM past the line without that stop loses
// the level (未在停车线处停车), as does rolling back too far (溜车超过30厘米). A hit during the
// stand starts it again. While the vehicle stands near the line but off it, refusalMessage()
// says by how much; the bay shows it on the HUD, and does not accept the vehicle until the
// hill start is done.
//
// The paint speaks the bay's language: plain while the vehicle is away, yellow while it is at
// the line but not yet accepted, green with the ring filling during the stand, green once
// passed.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class MeshRenderer;
class VehicleController;
}  // namespace engine

class ParkingDestination;

class HillStart : public engine::Behaviour {
  SPOTON_COMPONENT(HillStart, engine::Behaviour)
 public:
  enum class State { Approach, Holding, MovingOff, Passed, Failed };

  float lineToleranceM = 0.5f;   // front bumper this close to the line, either side
  float rollBackLimitM = 0.3f;   // rolled back more than this after the stand: lost
  float missedM = 3.0f;          // front bumper this far past the line, not having stood: lost
  float nearM = 4.0f;            // standing this far before the line (or past it) counts as stopping at it
  float crestM = 1.5f;           // from the line to the top of the slope
  float holdSeconds = 1.0f;      // the stand (scaled time)
  float stillKmh = 0.5f;
  engine::Handle<ParkingDestination> goal;  // lost through it

  // Read by tests, the automation and the solver.
  State state = State::Approach;
  float bumperM = -100;          // the front bumper past the line (negative: before it), along the slope
  float speedKmh = 0;
  float heldSeconds = 0;
  float highestM = 0;            // the furthest up the bumper has been since the stand
  float rolledBackM = 0;         // the most it has rolled back from there
  int hits = 0;

  // The hill start is behind the vehicle: the bay may accept it now.
  bool passed() const { return state == State::Passed; }
  // Why the vehicle standing at the line is not accepted (empty for nothing to say).
  std::string refusalMessage() const;
  // The vehicle hit something: a stand under way starts again.
  void vehicleHit();
  static const char* StateName(State s);

  void onStart() override;
  void onUpdate() override;

 private:
  void judge();
  void paint();
  void lose(int cause);
  engine::Handle<engine::VehicleController> vehicle_;
  engine::Handle<engine::MeshRenderer> glow_;
  std::vector<engine::Handle<engine::MeshRenderer>> ring_;
  int paintedColour_ = -1, paintedLit_ = -1;
};
