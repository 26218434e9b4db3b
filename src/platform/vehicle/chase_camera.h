#pragma once
// The vehicle (chase) camera: follows its target from behind and above, smoothly, and never
// dips into the ground. Put it on the camera's object; it moves that object's transform, and
// on enable gives `fieldOfView` to a Camera on the same object (0 leaves the Camera's own).
//
// Start. When it has no target on its first frame, it asks the start provider (set by the level
// code, which knows the chosen vehicle and level) for the vehicle to follow and the level's start
// point, and puts itself 20 units above that point and 20 units back along -z; from there it
// swings in behind the vehicle. With no provider, or one that answers nothing, it waits
// without a target (a warning is logged).
//
// Follow, every frame after the updates (scaled time, so it stands still while the game is
// paused): the wanted point is `distanceMetres` behind the back of the vehicle and
// `heightMetres` above its roof (for a target without a VehicleController: behind and above
// its origin), along the target's heading flattened onto the ground; the camera closes in on
// it at `followSharpness` and turns toward a point `lookHeightMetres` above the target's
// origin at `turnSharpness` (both per second: the share left after t seconds is e^(-k t)).
#include <functional>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace engine {

class GameObject;

class ChaseCamera final : public Behaviour {
  SPOTON_COMPONENT(ChaseCamera, Behaviour)

 public:
  struct StartPoint {
    Handle<GameObject> target;  // the vehicle to follow
    Vec3 startPosition{0, 0, 0};  // the level's start point, world
  };
  // Answers the vehicle to follow and the start point, nothing when it cannot. The game
  // installs it (its level controller knows the chosen vehicle and level).
  using StartProvider = std::function<std::optional<StartPoint>()>;
  static void setStartProvider(StartProvider provider);
  static bool hasStartProvider();

  // Where the camera goes on its first frame, relative to the start point.
  static constexpr Vec3 kStartOffset{0, 20, -20};

  Handle<GameObject> target;
  float distanceMetres = 5;
  float heightMetres = 1.8f;
  float lookHeightMetres = 1.0f;
  float followSharpness = 4;
  float turnSharpness = 6;
  float groundClearanceMetres = 0.5f;
  float fieldOfView = 60;
  // On its first frame the camera normally jumps to kStartOffset above the start point and
  // swings in from there. With this on it stays where it is and swings in from there instead:
  // for a camera that takes over from another camera motion (a level's intro flight).
  bool startFromCurrentPlace = false;

  void onEnable() override;
  void onStart() override;
  void onLateUpdate() override;

  // The point the camera is heading for now (world), for tests and the debug overlay.
  Vec3 wantedPosition() const { return wanted_; }

 private:
  Vec3 wanted_{0, 0, 0};
  Vec3 heading_{0, 0, 1};
  bool placedThisFrame_ = false;
};

}  // namespace engine

using engine::ChaseCamera;
