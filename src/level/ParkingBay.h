#pragma once
// ParkingBay: the painted bay of a level, on the object of its parking goal. The object stands
// at the bay's centre facing the heading a parked vehicle has; widthM and lengthM are the
// painted lines' size.
//
// Parked means standing still inside the lines: at least minInside of the vehicle's footprint
// inside the lines, its heading within maxHeadingDeg of the bay's (or, in a bay that may be
// entered either way, of the opposite heading too), and slower than stillKmh, all of it for
// holdSeconds on end. A hit on an obstacle during the hold starts it again. The goal's trigger
// box covers the bay and is laid out (enabled) only once the hold has run, so the first
// contact with the goal, which completes the level, happens only then, whatever way the
// vehicle came in.
//
// The bay's paint shows where the vehicle stands: plain while it is outside, yellow while it
// stands in or across the bay without being accepted, green with a ring of segments round the
// lines filling up during the hold. While the vehicle stands in or across the bay but is not
// accepted, the refusal label (when one is wired) says why, in the game's Chinese.
//
// Planners and overlays read the bay from here (centre and heading from the transform).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
class Text;
class VehicleController;
}  // namespace engine

class HillStart;

class ParkingBay : public engine::Behaviour {
  SPOTON_COMPONENT(ParkingBay, engine::Behaviour)
 public:
  // Where the vehicle stands, as the paint shows it.
  enum class State { Outside, Inside, Holding, Parked };
  // Why a vehicle standing in or across the bay is not parked.
  enum class Refusal { None, StillMoving, NotFullyIn, WrongWay, ReverseIn, AngleOff, OverLine, HillStartFirst };

  float widthM = 3.4f, lengthM = 6.0f;  // the painted lines
  float minInside = 0.9f;                // share of the vehicle's footprint inside the lines
  float maxHeadingDeg = 15;              // off the bay's heading
  bool bothWays = false;                 // the opposite heading is accepted too
  bool backIn = false;                   // the parked heading is reached reversing in (the refusal says so)
  float holdSeconds = 1.0f;              // standing parked this long (scaled time) completes
  float stillKmh = 0.5f;                 // slower than this is standing still
  bool armed = false;                    // the goal's trigger is laid out
  float inside = 0, headingOffDeg = 180;  // the player's vehicle, last frame: share inside, off the bay's heading
  float speedKmh = 0;                    // the player's vehicle, last frame
  float heldSeconds = 0;                 // of the hold so far
  int hits = 0;                          // hits reported to the bay (each restarts the hold)
  State state = State::Outside;
  Refusal refusal = Refusal::None;
  engine::Handle<engine::Text> refusalText;        // the HUD label the refusal is written to
  engine::Handle<engine::GameObject> refusalPanel;  // shown while there is a refusal (the label's backing)
  engine::Handle<engine::GameObject> marker;        // the bay's floating marker, drawn only while the vehicle is outside

  // A vehicle covering less than this share of itself in the bay is outside it (plain paint,
  // no refusal).
  static constexpr float kAcrossShare = 0.25f;

  // The share (0..1) of a rectangle `vw` x `vl` centred at `vc` heading `vyawDeg` that lies
  // inside a bay `bw` x `bl` centred at `bc` heading `byawDeg` (ground x, z; degrees).
  static float ShareInside(engine::Vec2 bc, float byawDeg, float bw, float bl, engine::Vec2 vc, float vyawDeg, float vw, float vl);
  // The same share, counting only the two side lines (`sides`) or only the front and back lines.
  static float ShareWithin(engine::Vec2 bc, float byawDeg, float bw, float bl, engine::Vec2 vc, float vyawDeg, float vw, float vl,
                           bool sides);
  // The angle between two headings, 0..180 degrees.
  static float HeadingOff(float aDeg, float bDeg);
  // The angle the rule judges: off the bay's heading, or off the nearer of the two headings in
  // a bay entered either way.
  float facingOffDeg() const;
  // Whether the active vehicle's pose is parked in this bay now, speed aside (updates inside,
  // headingOffDeg, speedKmh and the shares behind the refusal).
  bool vehicleParked();
  // Whether the vehicle stands still in a parked pose now (vehicleParked() and slow enough).
  bool vehicleStandsParked();
  // The player's vehicle hit something: the hold starts again.
  void vehicleHit();
  // The refusal as the HUD shows it (empty for none): through the game's Chinese texts.
  std::string refusalMessage() const;
  static const char* StateName(State s);
  // Paints a bay's glow (colour 0 plain, 1 yellow, 2 green) and its hold ring (`lit` segments
  // on, the ring shown or not): the language of every painted target in a level.
  static void PaintLook(engine::MeshRenderer* glow, const std::vector<engine::Handle<engine::MeshRenderer>>& ring, int colour, int lit,
                        bool ringShown);
  // A hill start on the way: until it is passed the bay accepts nothing, and its refusal is shown.
  engine::Handle<HillStart> hillStart;

  void onStart() override;
  void onUpdate() override;

 private:
  void arm(bool on);
  void judge();
  void paint();
  engine::Handle<engine::VehicleController> vehicle_;
  float shareAcross_ = 0, shareAlong_ = 0;  // within the side lines, within the front and back lines
  engine::Handle<engine::MeshRenderer> glow_;
  std::vector<engine::Handle<engine::MeshRenderer>> ring_;
  State paintedState_ = State::Parked;
  int paintedSegments_ = -1;
};
