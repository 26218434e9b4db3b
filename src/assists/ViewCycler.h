#pragma once
// ViewCycler: the view button. Each press moves to the next of three views of the vehicle:
//   chase    the vehicle camera as it always was (its own component does the work);
//   top      straight down over the vehicle, its nose toward the top of the screen, high enough
//            to show the level's bay too (clear of the HUD's top row);
//   cockpit  from the driver's seat, with a rear-view mirror and two side mirrors, each drawn
//            by its own camera into a small part of the screen.
// The camera button keeps its own job (chase <-> orbit): pressing it while the top or cockpit
// view shows hands the main camera back to those two, and this cycler returns to "chase".
// Nothing happens while the level's intro flight is running.
#include <array>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Camera;
class ChaseCamera;
class OrbitCamera;
class VehicleController;
struct VehicleSpec;
}  // namespace engine

class ViewCycler : public engine::Behaviour {
  SPOTON_COMPONENT(ViewCycler, engine::Behaviour)
 public:
  enum class View { Chase = 0, Top = 1, Cockpit = 2 };
  static const char* viewName(View v);

  // Set by the scene.
  engine::Handle<engine::GameObject> mainCamera;
  // The dash across the bottom of the screen in the cockpit view (it hides the near bonnet).
  engine::Handle<engine::GameObject> dashboard;
  // Where the mirrors draw, as fractions of the screen (x, y, width, height; top-left origin).
  static constexpr engine::Vec4 kRearMirrorRect{0.37f, 0.16f, 0.26f, 0.13f};
  static constexpr engine::Vec4 kLeftMirrorRect{0.01f, 0.53f, 0.15f, 0.12f};
  static constexpr engine::Vec4 kRightMirrorRect{0.69f, 0.40f, 0.15f, 0.12f};

  View view() const { return view_; }
  // The button's handler.
  void NextView();
  void setView(View v);

  // Poses of the views for a vehicle (world), exposed for the replay and for tests.
  struct Pose {
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 eulerDeg{0, 0, 0};
  };
  static Pose topPose(const engine::VehicleController& v);
  // The top view over the vehicle and its bay together (centre on the ground, heading, painted
  // size): high enough that both fit in the picture between the HUD's top row and its bottom
  // controls, for a camera of that field of view and aspect.
  struct BayOutline {
    engine::Vec2 centre{0, 0};
    float yawDeg = 0, widthM = 0, lengthM = 0;
  };
  static Pose topPose(const engine::VehicleController& v, const BayOutline& bay, float fovYDegrees, float aspect);
  // The part of the screen the top view keeps its subject in (fractions, top-left origin):
  // below the HUD's top row of readouts, above the pedals and the wheel.
  static constexpr float kTopViewTop = 0.22f, kTopViewBottom = 0.72f, kTopViewLeft = 0.08f, kTopViewRight = 0.92f;
  static Pose cockpitPose(const engine::VehicleController& v);
  // 0 rear-view, 1 left, 2 right.
  static Pose mirrorPose(const engine::VehicleController& v, int mirror);
  // Near clip distances for the cockpit view and its rear-view mirror. The models are shells
  // of solid parts: where glass stands upright in front of the seat (a bus, a cab-over truck,
  // the van's short cab) or behind it (a car's rear screen), or a solid body fills the view
  // back, the planes are pushed out past them so the views show the road, not the inside of
  // the model.
  static float cockpitNearClip(const engine::VehicleSpec& s, float normal);
  static float rearMirrorNearClip(const engine::VehicleSpec& s);

  // What those clips need to know of a vehicle's model (vehicle frame, metres): the z past which
  // a view ahead from the seat is clear of the model's own windscreen glass, and the z behind
  // which a view back is clear of the model. The code that builds the models tells the cycler
  // (setCabinOf); until it does, no glass stands in the way and the clips are the usual ones.
  struct Cabin {
    float glassClearZ;
    float rearClearZ;
  };
  using CabinOf = Cabin (*)(const engine::VehicleSpec&);
  static void setCabinOf(CabinOf cabinOf);

  void onStart() override;
  void onLateUpdate() override;

 private:
  void makeMirrors();
  void showMirrors(bool on);
  engine::VehicleController* vehicle();
  View view_ = View::Chase;
  engine::Handle<engine::VehicleController> vehicle_;
  std::array<engine::Handle<engine::GameObject>, 3> mirrors_;
  float mainFovDegrees_ = 60;
  float mainNearClip_ = 0.3f;
};
