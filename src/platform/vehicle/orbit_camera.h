#pragma once
// The orbit camera: circles its target at a distance, turned by dragging the pointer across
// the screen and zoomed by the mouse wheel or a two-finger pinch. Put it on the camera's
// object; it moves that object's transform, and on enable gives `fieldOfView` to a Camera on
// the same object (0 leaves the Camera's own).
//
// It takes the view it finds: on its first frame after being enabled, and whenever something
// else moved the camera in between, yaw, pitch and distance are read off where the camera
// stands relative to the target, so being handed the chase camera's place does not jump.
// With no target set it orbits the first active VehicleController of the loaded scenes.
//
// Input is ignored while any of `blockingPanels` is active (the level fills it with its pause,
// sound, complete and failed panels), and a pointer that pressed a UI widget (the steering
// wheel, a pedal) never turns the camera. Dragging right swings the camera to the right
// around the target, dragging down lifts it.
#include <map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace engine {

class GameObject;

class OrbitCamera final : public Behaviour {
  SPOTON_COMPONENT(OrbitCamera, Behaviour)

 public:
  Handle<GameObject> target;
  std::vector<Handle<GameObject>> blockingPanels;

  float distanceMetres = 12;
  float minDistanceMetres = 4;
  float maxDistanceMetres = 40;
  float yawDeg = 0;    // heading the camera looks along (0: toward +z)
  float pitchDeg = 25; // how far it looks down
  float minPitchDeg = 5;
  float maxPitchDeg = 80;
  float degreesPerCanvasUnit = 0.25f;
  float metresPerWheelStep = 1.5f;
  float lookHeightMetres = 1.0f;
  float groundClearanceMetres = 0.5f;
  float fieldOfView = 60;

  // True while a blocking panel is active.
  bool inputBlocked() const;

  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;

 private:
  GameObject* resolveTarget();
  void readPointers();
  void takeOverView(const GameObject& t);
  Vec3 pivot(const GameObject& t) const;

  std::map<int, Vec2> drags_;
  Vec3 lastPlaced_{0, 0, 0};  // where this camera put itself last frame
  bool placed_ = false;  // pointers turning the camera: last position, canvas units
  float lastSpread_ = 0;
};

}  // namespace engine

using engine::OrbitCamera;
