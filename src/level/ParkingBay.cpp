/*
 * Measures how much of the vehicle's ground rectangle lies within a painted bay and turns that,
 * with heading, speed and an optional hill start, into a state, a refusal and an armed goal
 * trigger. On an update, judge() calls vehicleParked() to refresh the measurements, advances or
 * clears the hold and arms the trigger; paint() and the refusal label then show the result. The
 * geometry helpers work on ground coordinates, with world z stored in Vec2's y. PaintLook() takes
 * all it needs as arguments, so other targets can share the same look.
 */
#include "level/ParkingBay.h"

#include "level/HillStart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "localization/ChineseLocalization.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"

using engine::Vec2;

void ParkingBay::reflect(engine::Reflector<ParkingBay>& r) {
  r.field("widthM", &ParkingBay::widthM)
      .field("lengthM", &ParkingBay::lengthM)
      .field("minInside", &ParkingBay::minInside)
      .field("maxHeadingDeg", &ParkingBay::maxHeadingDeg)
      .field("bothWays", &ParkingBay::bothWays)
      .field("backIn", &ParkingBay::backIn)
      .field("holdSeconds", &ParkingBay::holdSeconds)
      .field("stillKmh", &ParkingBay::stillKmh)
      .field("armed", &ParkingBay::armed)
      .field("inside", &ParkingBay::inside)
      .field("headingOffDeg", &ParkingBay::headingOffDeg)
      .field("speedKmh", &ParkingBay::speedKmh)
      .field("heldSeconds", &ParkingBay::heldSeconds)
      .field("hits", &ParkingBay::hits)
      .field("state", &ParkingBay::state)
      .field("refusal", &ParkingBay::refusal)
      .field("refusalText", &ParkingBay::refusalText)
      .field("refusalPanel", &ParkingBay::refusalPanel)
      .field("hillStart", &ParkingBay::hillStart);
}

namespace {

constexpr float kPi = 3.14159265358979f;
// Yaw 0 faces +z and grows towards +x: 0 gives (0, 1) and 90 gives (1, 0). rightOf() must stay a
// quarter turn clockwise from this, so 90 gives (0, -1) there.
Vec2 forwardOf(float yawDeg) { return {std::sin(yawDeg * kPi / 180), std::cos(yawDeg * kPi / 180)}; }
Vec2 rightOf(float yawDeg) { return {std::cos(yawDeg * kPi / 180), -std::sin(yawDeg * kPi / 180)}; }

// Shoelace sum over the edges, so the points must run round the outline in order; abs() makes
// either direction of travel work. An empty polygon gives 0.
float area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

// The part of a convex polygon where n.p <= d.
std::vector<Vec2> clip(const std::vector<Vec2>& poly, Vec2 n, float d) {
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    // Signed distances from the line, negative on the kept side. An edge that crosses gets a new
    // corner at the fraction da / (da - db): with da = -1 and db = 3 that is a quarter of the way
    // from a to b.
    const float da = glm::dot(n, a) - d, db = glm::dot(n, b) - d;
    // A corner exactly on the line is kept and may be added twice by the crossing test, which adds
    // nothing to the area.
    if (da <= 0) out.push_back(a);
    if ((da < 0) != (db < 0) && std::abs(da - db) > 1e-9f) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// The vehicle's rectangle in the bay's frame (x across, y along), clipped at the side lines
// and at the front and back lines as asked; the share of its area left.
float shareClipped(Vec2 bc, float byawDeg, float bw, float bl, Vec2 vc, float vyawDeg, float vw, float vl, bool sides, bool ends) {
  const Vec2 vf = forwardOf(vyawDeg) * (vl * 0.5f), vr = rightOf(vyawDeg) * (vw * 0.5f);
  const Vec2 bf = forwardOf(byawDeg), br = rightOf(byawDeg);
  std::vector<Vec2> poly;
  // The corners go back left, back right, front right, front left. Any order that crosses over
  // itself would break both clip() and area().
  for (Vec2 p : {vc - vr - vf, vc + vr - vf, vc + vr + vf, vc - vr + vf}) {
    const Vec2 d = p - bc;
    poly.push_back({glm::dot(d, br), glm::dot(d, bf)});
  }
  const float whole = area(poly);
  if (sides) {
    poly = clip(poly, {1, 0}, bw * 0.5f);
    poly = clip(poly, {-1, 0}, bw * 0.5f);
  }
  if (ends) {
    poly = clip(poly, {0, 1}, bl * 0.5f);
    poly = clip(poly, {0, -1}, bl * 0.5f);
  }
  // Fewer than three corners means nothing is left inside, and a vehicle of zero area would
  // otherwise divide by zero. A parallel vehicle 2 m wide whose centre is 1 m off the middle of a
  // 3.4 m bay spans 0 to 2, is cut at 1.7 and keeps 0.85.
  if (!(whole > 0) || poly.size() < 3) return 0;
  return std::clamp(area(poly) / whole, 0.0f, 1.0f);
}

}  // namespace

float ParkingBay::ShareInside(Vec2 bc, float byawDeg, float bw, float bl, Vec2 vc, float vyawDeg, float vw, float vl) {
  return shareClipped(bc, byawDeg, bw, bl, vc, vyawDeg, vw, vl, true, true);
}

float ParkingBay::ShareWithin(Vec2 bc, float byawDeg, float bw, float bl, Vec2 vc, float vyawDeg, float vw, float vl, bool sides) {
  return shareClipped(bc, byawDeg, bw, bl, vc, vyawDeg, vw, vl, sides, !sides);
}

float ParkingBay::HeadingOff(float aDeg, float bDeg) {
  // fmod keeps the sign of its input, so negatives are lifted into 0..360 before folding at 180:
  // headings 350 and 10 differ by 340, which folds to 20.
  float d = std::fmod(aDeg - bDeg, 360.0f);
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

// With bothWays, 170 degrees off counts as 10, the distance to the opposite heading.
float ParkingBay::facingOffDeg() const { return bothWays ? std::min(headingOffDeg, 180 - headingOffDeg) : headingOffDeg; }

const char* ParkingBay::StateName(State s) {
  switch (s) {
    case State::Outside: return "outside";
    case State::Inside: return "inside";
    case State::Holding: return "holding";
    case State::Parked: return "parked";
  }
  return "outside";
}

// The vehicle is looked up only here; if none is found, vehicleParked() keeps reporting an empty
// bay. The trigger is switched off before the first judgement, and the first paint() gets past its
// unchanged check because paintedState_ starts as Parked while state starts as Outside.
void ParkingBay::onStart() {
  vehicle_ = engine::world::findObjectOfType<engine::VehicleController>();
  if (engine::GameObject* glow = gameObject().findChild("BayGlow")) glow_ = glow->getComponent<engine::MeshRenderer>();
  ring_.clear();
  if (engine::GameObject* ring = gameObject().findChild("HoldRing"))
    for (engine::MeshRenderer* r : ring->getComponentsInChildren<engine::MeshRenderer>(true)) ring_.emplace_back(r);
  arm(false);
  paint();
}

bool ParkingBay::vehicleParked() {
  engine::VehicleController* v = vehicle_.get();
  // Without an active vehicle the readings are reset so that judge() sees Outside. The explicit
  // false matters, since a heading of 180 would read as 0 off in a bay with bothWays.
  if (!v || !v->gameObject().activeInHierarchy()) {
    inside = shareAcross_ = shareAlong_ = 0;
    headingOffDeg = 180;
    speedKmh = 0;
    return false;
  }
  const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(v->vehicleIndex);
  const engine::Transform& vt = v->transform();
  const engine::Vec3 fwd = vt.rotation() * engine::Vec3(0, 0, 1);
  const float vyaw = std::atan2(fwd.x, fwd.z) * 180 / kPi;
  // The footprint is centred on the body, so the transform's position is shifted along the
  // vehicle's forward axis by the body centre's z offset.
  const engine::Vec3 centre = vt.position() + fwd * data.bodyCentreM.z;
  const engine::Transform& bt = transform();
  const engine::Vec3 bfwd = bt.rotation() * engine::Vec3(0, 0, 1);
  const float byaw = std::atan2(bfwd.x, bfwd.z) * 180 / kPi;
  const Vec2 bc{bt.position().x, bt.position().z}, vc{centre.x, centre.z};
  inside = ShareInside(bc, byaw, widthM, lengthM, vc, vyaw, data.bodySizeM.x, data.bodySizeM.z);
  shareAcross_ = ShareWithin(bc, byaw, widthM, lengthM, vc, vyaw, data.bodySizeM.x, data.bodySizeM.z, true);
  shareAlong_ = ShareWithin(bc, byaw, widthM, lengthM, vc, vyaw, data.bodySizeM.x, data.bodySizeM.z, false);
  headingOffDeg = HeadingOff(vyaw, byaw);
  speedKmh = v->speedKmh();
  return inside >= minInside && facingOffDeg() <= maxHeadingDeg;
}

// vehicleParked() has to come first because it refreshes speedKmh. The hill start is not consulted
// here, unlike in judge().
bool ParkingBay::vehicleStandsParked() { return vehicleParked() && speedKmh < stillKmh; }

void ParkingBay::vehicleHit() {
  ++hits;
  heldSeconds = 0;
}

void ParkingBay::judge() {
  const HillStart* hill = hillStart.get();
  const bool hillDone = !hill || !hill->isActiveAndEnabled() || hill->passed();
  // vehicleParked() stays on the left of the && so that its readings are refreshed even while the
  // hill start is pending; the speed test below relies on them.
  const bool pose = vehicleParked() && hillDone;
  const bool still = speedKmh < stillKmh;
  if (pose && still) {
    heldSeconds += engine::Time::deltaTime();
  } else {
    // The hold must be unbroken: one frame of moving or leaving the pose drops all the time
    // gathered.
    heldSeconds = 0;
  }
  const bool held = pose && still && heldSeconds >= holdSeconds;
  // Runs with false as well, so a vehicle that moves off after parking disarms the goal again.
  arm(held);

  refusal = Refusal::None;
  if (held) state = State::Parked;
  else if (pose && still) state = State::Holding;
  else if (inside < kAcrossShare) state = State::Outside;
  else {
    // A moving vehicle gets a refusal only when its pose is already good; otherwise the reasons
    // wait until it stands still. They are tested in order: facing more than 90 degrees off, then
    // the angle, then position, where OverLine is chosen if the side lines cut off more than the
    // end lines.
    state = State::Inside;
    if (pose) refusal = Refusal::StillMoving;
    else if (!hillDone) refusal = still ? Refusal::HillStartFirst : Refusal::None;
    else if (still) {
      // The first thing the player has to put right.
      if (!bothWays && headingOffDeg > 90) refusal = backIn ? Refusal::ReverseIn : Refusal::WrongWay;
      else if (facingOffDeg() > maxHeadingDeg) refusal = Refusal::AngleOff;
      else if (1 - shareAcross_ > 1 - shareAlong_) refusal = Refusal::OverLine;
      else refusal = Refusal::NotFullyIn;
    }
  }
}

std::string ParkingBay::refusalMessage() const {
  switch (refusal) {
    case Refusal::None: return {};
    case Refusal::StillMoving: return ChineseLocalization::Translate("STAND STILL");
    case Refusal::WrongWay: return ChineseLocalization::Translate("WRONG WAY ROUND");
    case Refusal::ReverseIn: return ChineseLocalization::Translate("REVERSE IN");
    case Refusal::OverLine: return ChineseLocalization::Translate("OVER A LINE");
    // Rounded down so that the figure never reaches a limit the vehicle has missed: 0.899 inside
    // shows as 89, not 90.
    case Refusal::NotFullyIn: return ChineseLocalization::FormatNotFullyIn(static_cast<int>(std::floor(inside * 100)));
    case Refusal::AngleOff: return ChineseLocalization::FormatAngleOff(static_cast<int>(std::lround(facingOffDeg())));
    case Refusal::HillStartFirst: return ChineseLocalization::Translate("HILL START FIRST");
  }
  return {};
}

void ParkingBay::PaintLook(engine::MeshRenderer* glow, const std::vector<engine::Handle<engine::MeshRenderer>>& ring, int colour, int lit,
                           bool ringShown) {
  // Plain, yellow, green: the paint a player reads from a distance.
  static constexpr engine::Color kPlain{0.9f, 0.92f, 0.95f, 0.28f}, kYellow{1.0f, 0.82f, 0.1f, 0.55f}, kGreen{0.15f, 0.95f, 0.35f, 0.6f};
  static constexpr engine::Color kRingOn{0.2f, 1.0f, 0.4f, 1}, kRingOff{0.2f, 0.25f, 0.2f, 0.35f};
  if (glow) {
    const engine::Color c = colour == 0 ? kPlain : colour == 1 ? kYellow : kGreen;
    // Only colour and emission are changed on a copy of the material, so its other settings
    // survive.
    engine::Material m = glow->material();
    m.color = c;
    m.emission = {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1};
    glow->setMaterial(m);
  }
  for (size_t i = 0; i < ring.size(); ++i)
    if (engine::MeshRenderer* r = ring[i].get()) {
      r->gameObject().setActive(ringShown);
      engine::Material m = r->material();
      // Segments light in the order onStart() collected them.
      const bool on = static_cast<int>(i) < lit;
      m.color = on ? kRingOn : kRingOff;
      m.emission = on ? engine::Color{0.1f, 0.6f, 0.2f, 1} : engine::Color{0, 0, 0, 1};
      r->setMaterial(m);
    }
}

void ParkingBay::paint() {
  const int segments = static_cast<int>(ring_.size());
  // Whole segments only: with 8 segments and a 1 s hold, 0.5 s lights 4. The holdSeconds > 0 test
  // guards the division.
  const int lit = state == State::Parked ? segments
                  : state == State::Holding && holdSeconds > 0
                      ? std::min(segments, static_cast<int>(std::floor(heldSeconds / holdSeconds * static_cast<float>(segments))))
                      : 0;
  // Materials and marker are touched only when the state or the lit count changes.
  if (state == paintedState_ && lit == paintedSegments_) return;
  paintedState_ = state;
  paintedSegments_ = lit;
  // The floating marker over the bay shows the way from afar; once the vehicle is in or across the
  // bay, the paint says the rest, and the marker would stand over the vehicle in the top view.
  if (engine::GameObject* m = marker.get())
    for (engine::MeshRenderer* r : m->getComponentsInChildren<engine::MeshRenderer>(true)) r->setEnabled(state == State::Outside);
  PaintLook(glow_.get(), ring_, state == State::Outside ? 0 : state == State::Inside ? 1 : 2, lit,
            state == State::Holding || state == State::Parked);
}

void ParkingBay::onUpdate() {
  // judge() goes first, so the paint and the label show this frame's result.
  judge();
  paint();
  // One label says what is wrong: the bay's refusal, else the hill start's on the way there.
  std::string message = refusalMessage();
  if (message.empty())
    if (const HillStart* hill = hillStart.get(); hill && hill->isActiveAndEnabled()) message = hill->refusalMessage();
  if (engine::Text* t = refusalText.get(); t && t->text() != message) t->setText(message);
  if (engine::GameObject* panel = refusalPanel.get(); panel && panel->activeSelf() != !message.empty()) panel->setActive(!message.empty());
}

void ParkingBay::arm(bool on) {
  armed = on;
  // Only a trigger box is switched; a solid collider is left alone, though armed still records the
  // request.
  if (auto* box = gameObject().getComponent<engine::BoxCollider>(); box && box->isTrigger() && box->enabled() != on)
    box->setEnabled(on);
}
