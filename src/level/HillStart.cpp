/*
 * Judges a hill start once a frame and paints the result. judge() measures the front bumper along
 * the slope and moves the state from Approach through Holding and MovingOff to Passed, or to
 * Failed through lose(); Passed and Failed are final. paint() runs after it, so the colour and
 * ring show the state of the same frame. passed() and refusalMessage() answer from the values
 * judge() stored last.
 */
#include "level/HillStart.h"

#include <algorithm>
#include <cmath>

#include "level/FailReason.h"
#include "level/ParkingBay.h"
#include "level/ParkingDestination.h"
#include "localization/ChineseLocalization.h"
#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"

void HillStart::reflect(engine::Reflector<HillStart>& r) {
  r.field("lineToleranceM", &HillStart::lineToleranceM)
      .field("rollBackLimitM", &HillStart::rollBackLimitM)
      .field("missedM", &HillStart::missedM)
      .field("nearM", &HillStart::nearM)
      .field("crestM", &HillStart::crestM)
      .field("holdSeconds", &HillStart::holdSeconds)
      .field("stillKmh", &HillStart::stillKmh)
      .field("goal", &HillStart::goal)
      .field("state", &HillStart::state)
      .field("bumperM", &HillStart::bumperM)
      .field("speedKmh", &HillStart::speedKmh)
      .field("heldSeconds", &HillStart::heldSeconds)
      .field("highestM", &HillStart::highestM)
      .field("rolledBackM", &HillStart::rolledBackM)
      .field("hits", &HillStart::hits);
}

const char* HillStart::StateName(State s) {
  switch (s) {
    case State::Approach: return "approach";
    case State::Holding: return "holding";
    case State::MovingOff: return "moving_off";
    case State::Passed: return "passed";
    case State::Failed: return "failed";
  }
  return "approach";
}

void HillStart::onStart() {
  vehicle_ = engine::world::findObjectOfType<engine::VehicleController>();
  if (engine::GameObject* glow = gameObject().findChild("BayGlow")) glow_ = glow->getComponent<engine::MeshRenderer>();
  ring_.clear();
  if (engine::GameObject* ring = gameObject().findChild("HoldRing"))
    for (engine::MeshRenderer* r : ring->getComponentsInChildren<engine::MeshRenderer>(true)) ring_.emplace_back(r);
  paint();
}

void HillStart::vehicleHit() {
  ++hits;
  // A hit clears the stand but not the state, so the next judge() counts again from 0; once moving
  // off, a hit is just counted.
  if (state == State::Holding || state == State::Approach) heldSeconds = 0;
}

void HillStart::judge() {
  engine::VehicleController* v = vehicle_.get();
  if (!v || !v->gameObject().activeInHierarchy()) {
    // The level picks its vehicle on its first frame: look again.
    vehicle_ = engine::world::findObjectOfType<engine::VehicleController>();
    // Nothing is judged on this frame; bumperM starts at -100, so until a first measurement the
    // line counts as far away.
    return;
  }
  const engine::VehicleSpec& data = v->vehicleSpec();
  const engine::Transform& vt = v->transform();
  // The front end on the vehicle's own axis: with a body centre at z 0.2 and a length of 4, the
  // point lies 2.2 ahead of the origin.
  const engine::Vec3 bumper = vt.transformPoint({0, 0, data.bodyCentreM.z + data.bodySizeM.z * 0.5f});
  const engine::Transform& t = transform();
  const engine::Vec3 up = t.rotation() * engine::Vec3(0, 0, 1);
  // Projected on the slope direction, so a sideways offset from the middle of the line does not
  // count.
  bumperM = glm::dot(bumper - t.position(), up);
  speedKmh = v->speedKmh();
  const bool still = speedKmh < stillKmh;
  const float dt = engine::Time::deltaTime();

  switch (state) {
    case State::Approach:
    case State::Holding:
      if (still && std::abs(bumperM) <= lineToleranceM) {
        state = State::Holding;
        heldSeconds += dt;
        if (heldSeconds >= holdSeconds) {
          state = State::MovingOff;
          highestM = bumperM;
          rolledBackM = 0;
        }
      } else {
        state = State::Approach;
        heldSeconds = 0;
        // With the default limits, a bumper 2 m past the line may still roll back to it; at 3.1 m
        // the level is lost.
        if (bumperM > missedM) lose(0);
      }
      break;
    case State::MovingOff:
      highestM = std::max(highestM, bumperM);
      // Measured from the highest point, not from the line: up to 0.6 and back to 0.35 is 0.25 and
      // allowed, back to 0.25 is 0.35 and over the default 0.3.
      rolledBackM = std::max(rolledBackM, highestM - bumperM);
      if (rolledBackM > rollBackLimitM) lose(1);
      else if (bumperM >= crestM) state = State::Passed;
      break;
    case State::Passed:
    case State::Failed:
      break;
  }
}

void HillStart::lose(int cause) {
  state = State::Failed;
  ParkingDestination* g = goal.get();
  if (!g) return;
  FailReason::LoseLevel(*g, cause == 0 ? FailCause::MissedStopLine : FailCause::RolledBack);
}

std::string HillStart::refusalMessage() const {
  if (state != State::Approach || speedKmh >= stillKmh) return {};
  if (bumperM < -nearM || bumperM > missedM || std::abs(bumperM) <= lineToleranceM) return {};
  // Rounded up, so that a refusal never names a distance the line accepts ("50 厘米" at 50.04 cm).
  return ChineseLocalization::FormatStopLineOff(static_cast<int>(std::ceil(std::abs(bumperM) * 100 - 1e-3f)), bumperM > 0);
}

void HillStart::paint() {
  // 0 plain, 1 yellow, 2 green; the ring fills during the stand and stays full once passed.
  const bool near = bumperM >= -nearM && bumperM <= missedM;
  const int colour = state == State::Holding || state == State::MovingOff || state == State::Passed ? 2
                     : near && state == State::Approach                                           ? 1
                                                                                                  : 0;
  const int segments = static_cast<int>(ring_.size());
  // With 8 segments and a stand of 1 s, 0.5 s held lights 4; the check on holdSeconds keeps the
  // division from a zero.
  const int lit = state == State::MovingOff || state == State::Passed ? segments
                  : state == State::Holding && holdSeconds > 0
                      ? std::min(segments, static_cast<int>(std::floor(heldSeconds / holdSeconds * static_cast<float>(segments))))
                      : 0;
  // Both start at -1, which no colour or count equals, so the first call always paints.
  if (colour == paintedColour_ && lit == paintedLit_) return;
  paintedColour_ = colour;
  paintedLit_ = lit;
  ParkingBay::PaintLook(glow_.get(), ring_, colour, lit, colour == 2);
}

void HillStart::onUpdate() {
  judge();
  paint();
}
