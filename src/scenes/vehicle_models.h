#pragma once
// The vehicles the player drives (and the cars parked in the lots), built from the renderer's
// procedural shapes: a handful of shared kinds (rounded boxes, boxes, wedges, wheels), so a
// whole lot of them costs few draw calls. Each vehicle of the vehicle data has its own model,
// chosen by its name: "car", "bus", "truck", "suv", "van", "sports car" (anything else is built
// as the car). The model is fitted to the data's body box and wheel positions.
//
// The body panels use the vehicle's PaintMaterial, so the paint buttons recolour them. The
// lamps are separate meshes that VehicleLights switches on and off.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace engine {
class Engine;
class GameObject;
class MeshRenderer;
class TextMesh;
struct VehicleSpec;
}  // namespace engine
class PaintMaterial;

namespace vehicle_models {

enum class Style { Car, Bus, Truck, Suv, Van, Sports };
Style styleFor(const engine::VehicleSpec& data);

// What the cockpit view needs to know of a model (vehicle frame): where the driver's eye is,
// and the glass of the rear-view mirror and of the left side mirror (the right one is its
// mirror image).
struct CabinView {
  engine::Vec3 eye{0, 0, 0};
  engine::Vec3 rearMirror{0, 0, 0};
  engine::Vec3 leftMirror{0, 0, 0};
};
CabinView cabinView(const engine::VehicleSpec& data);

// The inside of the model's cabin as the driver sees it, under `vehicle` in a child named
// "Cockpit": the dash with its instrument pod and speed readout, the door tops, the A-pillars,
// the roof's edge and the steering wheel (turned by the CockpitInstruments it carries). Its
// parts are on the interior layer, which only the cockpit view draws.
void buildCockpit(engine::Engine& e, engine::GameObject& vehicle, const engine::VehicleSpec& data);

// The lamp meshes of one vehicle, by what switches them.
struct LampSet {
  std::vector<engine::Handle<engine::MeshRenderer>> head, tail, reverse, indicatorLeft, indicatorRight;
};

struct BuiltVehicle {
  std::vector<engine::Handle<engine::GameObject>> wheels;  // in the data's wheel order
  LampSet lamps;
};

// Builds the model under `vehicle` (vehicle frame: +z forward, origin on the ground). Body
// panels take `paint` when given (and follow its changes), else `colour`. `detailed` adds the
// small parts (plates, handles, wheel spokes) that only show close up: the player's vehicle and
// the showroom have them, parked cars do without.
BuiltVehicle build(engine::Engine& e, engine::GameObject& vehicle, const engine::VehicleSpec& data, PaintMaterial* paint,
                   engine::Color colour, bool detailed = true);

// The whole model as one mesh, for cars that never move (parked): vertices of the body panels
// take the renderer's colour, everything else (glass, trim, wheels) its accent colour. Built
// once per vehicle kind and kept; returns the id for MeshShape::custom, 0 when it cannot.
int bakedModel(engine::Engine& e, const engine::VehicleSpec& data);

// Every vehicle of the data, each under its own child of `parent` (named "Vehicle<i>"), in its
// paint; a ShowroomVehicles on `parent` shows the one the player has chosen.
void buildShowroom(engine::Engine& e, engine::GameObject& parent);

}  // namespace vehicle_models

// The cockpit's moving parts: the steering wheel turns with the front wheels' steering (as far
// as the touch wheel turns at full lock), the readout shows the speed in km/h. Reads the
// VehicleController of the vehicle it is built in.
class CockpitInstruments : public engine::Behaviour {
  SPOTON_COMPONENT(CockpitInstruments, engine::Behaviour)
 public:
  engine::Handle<engine::GameObject> wheel;
  engine::Handle<engine::TextMesh> speed;
  // The wheel's turn at full lock, each way.
  static constexpr float kFullLockWheelDegrees = 270;
  // Clockwise as the driver sees it: turning right is positive.
  float wheelDegrees() const { return wheelDegrees_; }
  void onLateUpdate() override;

 private:
  float wheelDegrees_ = 0;
  int shownKmh_ = -1;
};

// Shows the child "Vehicle<i>" of its object for the chosen vehicle ("CarID"), hides the rest.
class ShowroomVehicles : public engine::Behaviour {
  SPOTON_COMPONENT(ShowroomVehicles, engine::Behaviour)
 public:
  std::vector<engine::Handle<engine::GameObject>> vehicles;
  int shown() const { return shown_; }
  void onUpdate() override;

 private:
  int shown_ = -1;
};

// Lights a vehicle's lamps from what its driver does: brake lamps while braking, white reversing
// lamps in reverse, the indicator on the side being turned to while steering hard at low speed
// (or the side the player signals: `signal`, or the vehicle's TurnSignals stalk and hazard
// switch when it has one), and the headlamps (with dimmed tail lamps) when the scene asks for
// them. Reads the VehicleController on the same object, if any.
class VehicleLights : public engine::Behaviour {
  SPOTON_COMPONENT(VehicleLights, engine::Behaviour)
 public:
  vehicle_models::LampSet lamps;
  bool headlights = false;
  int signal = 0;  // -1 left, 0 none, +1 right: the player's own indicator choice

  void Signal(int side) { signal = side < 0 ? -1 : side > 0 ? 1 : 0; }

  // What the lamps show now (tests and the automation read these).
  bool braking() const { return braking_; }
  bool reversing() const { return reversing_; }
  int indicating() const { return indicating_; }  // -1 left, 1 right, 2 hazard, 0 none
  bool blinkOn() const { return blinkOn_; }

  void onUpdate() override;
  // Writes the lamp colours for the states above; called by onUpdate.
  void apply();

  // When the automatic indicator comes on: steering at least this share of full lock, below
  // this speed.
  static constexpr float kIndicateSteerShare = 0.45f;
  static constexpr float kIndicateBelowKmh = 12.0f;

 private:
  bool braking_ = false, reversing_ = false, blinkOn_ = false, leftLit_ = false, rightLit_ = false;
  int indicating_ = 0;
};
