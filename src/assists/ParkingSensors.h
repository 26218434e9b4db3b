#pragma once
// ParkingSensors: the distance from the vehicle's front and rear bumpers to the nearest
// obstacle, shown as arcs around a small vehicle icon on the HUD and heard as a beep that
// repeats faster as the gap closes (a steady tone under 0.3 m).
//
// The distances come from a fan of rays cast from each bumper, at a height that clears the
// ground, against the physics world: triggers are never seen, nor is the vehicle itself, nor a
// surface that faces upward (ground or ramp). The beep is silent while the vehicle sound is off
// ("VSound" = 1), while the game is paused (time scale 0 or the audio listener paused), and
// before the engine is started.
#include <array>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class AudioSource;
class Image;
class PhysicsWorld;
class Text;
class VehicleController;
struct VehicleSpec;
}  // namespace engine

class ParkingSensors : public engine::Behaviour {
  SPOTON_COMPONENT(ParkingSensors, engine::Behaviour)
 public:
  static constexpr float kRangeMetres = 2.5f;     // farther obstacles are not reported
  static constexpr float kNone = -1;              // the reading when nothing is in range
  static constexpr float kContinuousBelowMetres = 0.3f;
  static constexpr float kBeepFromMetres = 1.5f;  // silent farther away
  // The three arcs light up below these distances (far, middle, near); the colour is that of
  // the nearest band reached: green, yellow, red.
  static constexpr std::array<float, 3> kArcMetres{1.5f, 0.9f, 0.45f};

  // Set by the scene: the HUD (all optional) and the beep's source.
  engine::Handle<engine::GameObject> hudRoot;
  std::array<engine::Handle<engine::Image>, 3> frontArcs, rearArcs;  // far, middle, near
  engine::Handle<engine::Text> frontLabel, rearLabel;
  engine::Handle<engine::AudioSource> beepSource;

  // Readings of this frame, metres from the bumper, kNone when nothing is in range.
  float frontDistanceM = kNone;
  float rearDistanceM = kNone;
  float nearestM() const;

  // The nearest obstacle in front of (`front`) or behind the vehicle whose controller is
  // `vehicle`, by the fan of rays; kNone when nothing is within range.
  static float bumperDistance(engine::PhysicsWorld& world, const engine::VehicleController& vehicle, bool front);
  // Seconds from one beep to the next for a distance: 0 = continuous, negative = silent.
  static float beepIntervalSeconds(float distanceM);
  // The HUD colour band of a distance: 0 green, 1 yellow, 2 red, -1 nothing shown.
  static int band(float distanceM);

  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

 private:
  void showArcs(const std::array<engine::Handle<engine::Image>, 3>& arcs, float distanceM);
  void updateBeep();
  engine::Handle<engine::VehicleController> vehicle_;
  float sinceBeepSeconds_ = 0;
  bool enabledSwitch_ = true;
};
