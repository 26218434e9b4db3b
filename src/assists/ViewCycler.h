#pragma once
// ViewCycler: the view button. Each press moves to the next of three views of the vehicle:
//   chase    the vehicle camera as it always was (its own component does the work);
//   top      straight down over the vehicle, its nose toward the top of the screen, high enough
//            to show the level's bay too (clear of the HUD's top row);
//   cockpit  from the driver's seat, inside the vehicle's own cabin (its dash, wheel, pillars and
//            roof edge), with a rear-view mirror and two side mirrors, each drawn by its own
//            camera (small, without sun shadows) into a framed part of the screen.
// The vehicle's model is on layers the cameras choose from (MeshRenderer::layers): the body
// below the window line, the cabin above it, and the interior seen only from the seat. The
// cockpit draws the body and the interior, not the cabin's outside; the rear-view mirror sees
// only the world behind (through the vehicle, as a mirror does through its rear window); the
// side mirrors see the vehicle's flank from outside, a strip at their inner edge.
// The camera button keeps its own job (chase <-> orbit): pressing it while the top or cockpit
// view shows hands the main camera back to those two, and this cycler returns to "chase".
// Nothing happens while the level's intro flight is running.
#include <array>
#include <cstdint>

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

  // The layers of the player's vehicle (bits of MeshRenderer::layers; bit 0 is the world).
  static constexpr uint32_t kWorldLayer = 1;
  static constexpr uint32_t kBodyLayer = 2;     // below the window line: the bonnet, wheels
  static constexpr uint32_t kCabinLayer = 4;    // the glasshouse, roof, pillars and mirrors outside
  static constexpr uint32_t kInteriorLayer = 8; // the dash, wheel and trim seen from the seat
  static constexpr uint32_t kOutsideMask = ~kInteriorLayer;
  static constexpr uint32_t kCockpitMask = ~kCabinLayer;

  // Set by the scene.
  engine::Handle<engine::GameObject> mainCamera;
  // The cockpit view's overlay (the mirrors' frames); shown with the mirrors.
  engine::Handle<engine::GameObject> dashboard;
  // Where the mirrors draw, as fractions of the screen (x, y, width, height; top-left origin).
  // The two side mirrors hang at one height, outside the dash's corners; the rear-view mirror
  // at the top, under the HUD's readouts.
  static constexpr engine::Vec4 kRearMirrorRect{0.37f, 0.155f, 0.26f, 0.12f};
  static constexpr engine::Vec4 kLeftMirrorRect{0.205f, 0.40f, 0.14f, 0.13f};
  static constexpr engine::Vec4 kRightMirrorRect{0.655f, 0.40f, 0.14f, 0.13f};
  // The bus's and the truck's side mirrors are tall.
  static constexpr engine::Vec4 kLeftTallMirrorRect{0.215f, 0.33f, 0.11f, 0.22f};
  static constexpr engine::Vec4 kRightTallMirrorRect{0.675f, 0.33f, 0.11f, 0.22f};
  // 0 rear-view, 1 left, 2 right, for a vehicle of that size.
  static engine::Vec4 mirrorRect(const engine::VehicleSpec& s, int mirror);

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
  // The cockpit's near clip: close, as the wheel and the dash are within half a metre.
  static constexpr float kCockpitNearClip = 0.1f;

  // Where the driver's eye and the mirrors are in a vehicle's model (vehicle frame, metres).
  // The code that builds the models tells the cycler (setCabinOf); until it does, they follow
  // the body's box.
  struct Cabin {
    engine::Vec3 eye;
    engine::Vec3 rearMirror;  // the rear-view mirror's glass
    engine::Vec3 leftMirror;  // the left side mirror's glass; the right one is its mirror image
  };
  using CabinOf = Cabin (*)(const engine::VehicleSpec&);
  static void setCabinOf(CabinOf cabinOf);
  static Cabin cabinOf(const engine::VehicleSpec& s);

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
