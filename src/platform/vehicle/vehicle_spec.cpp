/*
 * Turns vehicle JSON into VehicleSpec values and answers torque and axle questions about them.
 * parseVehicleSpecs checks the outer shape, then gives each entry its own FieldReader, through
 * which readVehicle pulls the fields in an order that lets later checks compare against values
 * already stored. The first broken rule throws a SpecError, which ends the parse and becomes the
 * error text for the whole file. The VehicleSpec methods work from stored fields alone and accept
 * an empty curve or wheel list.
 */
#include "platform/vehicle/vehicle_spec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

using Json = nlohmann::json;

// Thrown inside the parser only; parseVehicleSpecs turns it into the file's error text.
struct SpecError {
  std::string text;
};

// Default stream formatting keeps six significant digits, so a limit of 5e6 shows as 5e+06 and a
// value in a message may be rounded.
std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Reads the fields of one vehicle, remembering where it is so that every complaint names the
// vehicle and the field's full path.
class FieldReader {
 public:
  // Only a reference to the entry is kept, so the JSON document must outlive the reader.
  FieldReader(std::string vehicleLabel, const Json& root) : label_(std::move(vehicleLabel)), root_(root) {}

  // Does not return, so the code after a failed check can rely on the checked condition.
  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw SpecError{label_ + ": field \"" + path + "\" " + what};
  }

  // Walks a dotted path one key at a time: "suspension.travelM" looks up "suspension", then
  // "travelM" inside it. Brackets have no meaning here, so callers fetch list entries themselves
  // and pass a path such as "wheels[2].positionM" only for the message.
  const Json& node(const std::string& path) const {
    const Json* cur = &root_;
    size_t start = 0;
    while (true) {
      size_t dot = path.find('.', start);
      std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      // The check has to come before the lookup, since operator[] on a const JSON object is
      // undefined for an absent key.
      if (!cur->is_object() || !cur->contains(key)) fail(path, "is missing");
      cur = &(*cur)[key];
      if (dot == std::string::npos) return *cur;
      start = dot + 1;
    }
  }

  double number(const std::string& path) const { return numberOf(node(path), path); }
  double numberOf(const Json& j, const std::string& path) const {
    if (!j.is_number()) fail(path, "must be a number");
    double v = j.get<double>();
    // Every field is kept as a float: a value past the float range would become infinity
    // after it passed the checks below, so it is refused here, before them.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
      fail(path, "must be a finite number within float range (it is " + numberText(v) + ")");
    return v;
  }
  // Both ends are allowed, and the comparison is made in double before the value is narrowed to
  // float.
  float inRange(const std::string& path, double lo, double hi) const {
    double v = number(path);
    if (v < lo || v > hi)
      fail(path, "must be between " + numberText(lo) + " and " + numberText(hi) + " (it is " + numberText(v) + ")");
    return static_cast<float>(v);
  }
  bool boolean(const std::string& path) const {
    const Json& j = node(path);
    if (!j.is_boolean()) fail(path, "must be true or false");
    return j.get<bool>();
  }
  std::string text(const std::string& path) const {
    const Json& j = node(path);
    if (!j.is_string() || j.get<std::string>().empty()) fail(path, "must be a non-empty text");
    return j.get<std::string>();
  }
  Vec3 vec3Of(const Json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 3) fail(path, "must be a list of three numbers [x, y, z]");
    return Vec3(static_cast<float>(numberOf(j[0], path + "[0]")), static_cast<float>(numberOf(j[1], path + "[1]")),
                static_cast<float>(numberOf(j[2], path + "[2]")));
  }
  Vec3 vec3(const std::string& path) const { return vec3Of(node(path), path); }
  // Each component within its own range (a vehicle's size or a point on it).
  Vec3 vec3OfIn(const Json& j, const std::string& path, Vec3 lo, Vec3 hi) const {
    const Vec3 v = vec3Of(j, path);
    for (int i = 0; i < 3; ++i)
      if (v[i] < lo[i] || v[i] > hi[i])
        fail(path, "must lie between [" + numberText(lo.x) + ", " + numberText(lo.y) + ", " + numberText(lo.z) + "] and [" +
                       numberText(hi.x) + ", " + numberText(hi.y) + ", " + numberText(hi.z) + "] (it is [" + numberText(v.x) +
                       ", " + numberText(v.y) + ", " + numberText(v.z) + "])");
    return v;
  }
  Vec3 vec3In(const std::string& path, Vec3 lo, Vec3 hi) const { return vec3OfIn(node(path), path, lo, hi); }
  const Json& array(const std::string& path, size_t minSize, size_t maxSize) const {
    const Json& j = node(path);
    if (!j.is_array()) fail(path, "must be a list");
    if (j.size() < minSize || j.size() > maxSize)
      fail(path, "must hold between " + std::to_string(minSize) + " and " + std::to_string(maxSize) + " entries (it holds " +
                     std::to_string(j.size()) + ")");
    return j;
  }

 private:
  std::string label_;
  const Json& root_;
};

// Each field read here is required and has no default. Keys that no read asks for are ignored, so
// a misspelt field is reported as a missing one.
VehicleSpec readVehicle(const FieldReader& r, const Json& v) {
  VehicleSpec s;
  s.name = r.text("name");
  s.massKg = r.inRange("massKg", 100, 60000);

  s.bodySizeM = r.vec3In("body.sizeM", {0.5, 0.5, 1.0}, {4.0, 5.0, 25.0});
  s.bodyCentreM = r.vec3In("body.centreM", {-2, 0, -12}, {2, 5, 12});
  s.centreOfMassM = r.vec3("centreOfMassM");
  {
    // Half the box size is the farthest the point may be from the box centre on each axis. With a
    // 1.3 m high body centred at 0.95 m, heights from 0.3 to 1.6 m pass.
    Vec3 d = glm::abs(s.centreOfMassM - s.bodyCentreM);
    Vec3 half = s.bodySizeM * 0.5f;
    if (d.x > half.x || d.y > half.y || d.z > half.z) r.fail("centreOfMassM", "must lie inside the body box");
  }

  // Tyres and suspension first: the wheel checks below use them.
  s.tyres.radiusM = r.inRange("tyres.radiusM", 0.1, 1.5);
  s.tyres.widthM = r.inRange("tyres.widthM", 0.05, 1.2);
  s.tyres.friction = r.inRange("tyres.friction", 0.05, 3);
  s.tyres.rollInfluence = r.inRange("tyres.rollInfluence", 0, 1);

  s.suspension.restLengthM = r.inRange("suspension.restLengthM", 0.02, 2);
  s.suspension.travelM = r.inRange("suspension.travelM", 0.01, 2);
  if (s.suspension.travelM > s.suspension.restLengthM)
    r.fail("suspension.travelM", "must not be longer than suspension.restLengthM");
  s.suspension.stiffnessNPerM = r.inRange("suspension.stiffnessNPerM", 1000, 5e6);
  s.suspension.compressionDampingNsPerM = r.inRange("suspension.compressionDampingNsPerM", 10, 1e6);
  s.suspension.reboundDampingNsPerM = r.inRange("suspension.reboundDampingNsPerM", 10, 1e6);

  const Json& wheels = r.array("wheels", 4, 16);
  bool anySteered = false, anyDriven = false, anyHandbrake = false;
  for (size_t i = 0; i < wheels.size(); ++i) {
    const std::string p = "wheels[" + std::to_string(i) + "]";
    if (!wheels[i].is_object()) r.fail(p, "must be an object with positionM, steered, driven and handbrake");
    WheelSpec ws;
    auto sub = [&](const char* key) -> const Json& {
      if (!wheels[i].contains(key)) r.fail(p + "." + key, "is missing");
      return wheels[i][key];
    };
    ws.positionM = r.vec3OfIn(sub("positionM"), p + ".positionM", {-3, 0, -15}, {3, 3, 15});
    auto flag = [&](const char* key) {
      const Json& j = sub(key);
      if (!j.is_boolean()) r.fail(p + "." + key, "must be true or false");
      return j.get<bool>();
    };
    ws.steered = flag("steered");
    ws.driven = flag("driven");
    ws.handbrake = flag("handbrake");
    // The suspension's top mount must sit inside the body, or the wheel ray would start
    // outside it and could find the ground through a kerb the body is standing on.
    float mountY = ws.positionM.y + s.suspension.restLengthM;
    // A wheel centre at 0.32 m with a rest length of 0.3 m puts the mount at 0.62 m, well under a
    // body top of 1.6 m.
    if (mountY > s.bodyCentreM.y + s.bodySizeM.y * 0.5f)
      r.fail(p + ".positionM", "puts the suspension mount above the body (wheel centre plus rest length)");
    anySteered |= ws.steered;
    anyDriven |= ws.driven;
    anyHandbrake |= ws.handbrake;
    s.wheels.push_back(ws);
  }
  // One wheel may both steer and drive. Handbrake wheels are optional and are checked further
  // down, together with the handbrake force.
  if (!anySteered) r.fail("wheels", "needs at least one wheel with \"steered\": true");
  if (!anyDriven) r.fail("wheels", "needs at least one wheel with \"driven\": true");

  s.engine.idleRpm = r.inRange("engine.idleRpm", 200, 3000);
  s.engine.redlineRpm = r.inRange("engine.redlineRpm", 500, 15000);
  if (s.engine.redlineRpm <= s.engine.idleRpm) r.fail("engine.redlineRpm", "must be above engine.idleRpm");
  const Json& curve = r.array("engine.torqueCurveNm", 2, 64);
  float maxTorque = 0;
  for (size_t i = 0; i < curve.size(); ++i) {
    const std::string p = "engine.torqueCurveNm[" + std::to_string(i) + "]";
    if (!curve[i].is_array() || curve[i].size() != 2) r.fail(p, "must be a pair [rpm, newton-metres]");
    float rpm = static_cast<float>(r.numberOf(curve[i][0], p));
    float nm = static_cast<float>(r.numberOf(curve[i][1], p));
    if (rpm < 0 || nm < 0) r.fail(p, "must not be negative");
    if (rpm > 20000 || nm > 20000)
      r.fail(p, "must stay within 20000 rpm and 20000 newton-metres (it is [" + numberText(rpm) + ", " + numberText(nm) + "])");
    // Rising rpm is what lets torqueAt divide by the gap between neighbouring points. The
    // comparison uses the stored floats, so two values that differ in the text but narrow to the
    // same float are refused too.
    if (!s.engine.torqueCurveNm.empty() && rpm <= s.engine.torqueCurveNm.back().first)
      r.fail(p, "must have a higher rpm than the point before it");
    maxTorque = std::max(maxTorque, nm);
    s.engine.torqueCurveNm.emplace_back(rpm, nm);
  }
  if (maxTorque <= 0) r.fail("engine.torqueCurveNm", "must have some torque somewhere");

  const Json& ratios = r.array("gearbox.forwardRatios", 1, 16);
  for (size_t i = 0; i < ratios.size(); ++i) {
    const std::string p = "gearbox.forwardRatios[" + std::to_string(i) + "]";
    double g = r.numberOf(ratios[i], p);
    if (!(g > 0)) r.fail(p, "must be a positive number");
    if (g < 0.1 || g > 20) r.fail(p, "must be between 0.1 and 20 (it is " + numberText(g) + ")");
    if (!s.gearbox.forwardRatios.empty() && g >= s.gearbox.forwardRatios.back())
      r.fail(p, "must be below the ratio of the gear before it");
    s.gearbox.forwardRatios.push_back(static_cast<float>(g));
  }
  s.gearbox.reverseRatio = r.inRange("gearbox.reverseRatio", 0.1, 20);
  s.gearbox.finalDrive = r.inRange("gearbox.finalDrive", 0.5, 20);
  s.gearbox.efficiency = r.inRange("gearbox.efficiency", 0.05, 1);
  s.gearbox.upshiftRpm = r.inRange("gearbox.upshiftRpm", 200, 15000);
  s.gearbox.downshiftRpm = r.inRange("gearbox.downshiftRpm", 200, 15000);
  s.gearbox.shiftSeconds = r.inRange("gearbox.shiftSeconds", 0, 2);
  // Together with the next two checks this keeps the order idle, downshift, upshift, redline,
  // where only upshift and redline may be equal.
  if (s.gearbox.upshiftRpm > s.engine.redlineRpm) r.fail("gearbox.upshiftRpm", "must not be above engine.redlineRpm");
  if (s.gearbox.downshiftRpm <= s.engine.idleRpm) r.fail("gearbox.downshiftRpm", "must be above engine.idleRpm");
  if (s.gearbox.downshiftRpm >= s.gearbox.upshiftRpm) r.fail("gearbox.downshiftRpm", "must be below gearbox.upshiftRpm");
  for (size_t i = 0; i + 1 < s.gearbox.forwardRatios.size(); ++i) {
    // After an upshift the revs drop by the ratio step; landing below the downshift point
    // would shift straight back down.
    float after = s.gearbox.upshiftRpm * s.gearbox.forwardRatios[i + 1] / s.gearbox.forwardRatios[i];
    if (after <= s.gearbox.downshiftRpm)
      r.fail("gearbox.downshiftRpm", "must be below the " + numberText(std::floor(after)) +
                                         " rpm an upshift from gear " + std::to_string(i + 1) +
                                         " lands on, or the gearbox would hunt between gears");
  }

  s.topSpeedKmh = r.inRange("topSpeedKmh", 5, 400);
  s.reverseTopSpeedKmh = r.inRange("reverseTopSpeedKmh", 1, 100);
  if (s.reverseTopSpeedKmh > s.topSpeedKmh) r.fail("reverseTopSpeedKmh", "must not be above topSpeedKmh");

  s.brakes.forceN = r.inRange("brakes.forceN", 100, 1e6);
  s.brakes.handbrakeForceN = r.inRange("brakes.handbrakeForceN", 0, 1e6);
  s.brakes.coastForceN = r.inRange("brakes.coastForceN", 0, 2e5);
  // A handbrake force of 0 is allowed when no wheel carries the handbrake.
  if (anyHandbrake && s.brakes.handbrakeForceN <= 0)
    r.fail("brakes.handbrakeForceN", "must be positive when a wheel has \"handbrake\": true");

  s.steering.lockDeg = r.inRange("steering.lockDeg", 1, 60);
  s.steering.lockAtTopSpeedDeg = r.inRange("steering.lockAtTopSpeedDeg", 0.5, 60);
  if (s.steering.lockAtTopSpeedDeg > s.steering.lockDeg)
    r.fail("steering.lockAtTopSpeedDeg", "must not be above steering.lockDeg");
  s.steering.fullLockBelowKmh = r.inRange("steering.fullLockBelowKmh", 0, 400);
  // Equal values are refused too, so the span from fullLockBelowKmh to topSpeedKmh is never zero.
  if (s.steering.fullLockBelowKmh >= s.topSpeedKmh)
    r.fail("steering.fullLockBelowKmh", "must be below topSpeedKmh");
  // VehicleController::keySteerRate divides this by lockDeg to get full locks per second: 140 over
  // 35 gives 4.
  s.steering.rateDegPerS = r.inRange("steering.rateDegPerS", 5, 2000);
  (void)v;
  return s;
}

}  // namespace

// Interpolates linearly between curve points and holds the end values outside them. On the
// fallback car's curve 3000 rpm lies halfway between 2000 (175 Nm) and 4000 (190 Nm) and gives
// 182.5 Nm, while 7000 rpm gives the last point's 140 Nm.
float VehicleSpec::torqueAt(float rpm) const {
  const auto& c = engine.torqueCurveNm;
  if (c.empty()) return 0;
  if (rpm <= c.front().first) return c.front().second;
  for (size_t i = 1; i < c.size(); ++i)
    if (rpm <= c[i].first) {
      float t = (rpm - c[i - 1].first) / (c[i].first - c[i - 1].first);
      return c[i - 1].second + t * (c[i].second - c[i - 1].second);
    }
  return c.back().second;
}

// Measures from the rearmost to the foremost wheel centre, so axles in between do not count.
// Wheels at 1.35 and -1.3 give 2.65 m.
float VehicleSpec::wheelbaseM() const {
  if (wheels.empty()) return 0;
  float lo = wheels.front().positionM.z, hi = lo;
  for (const auto& w : wheels) {
    lo = std::min(lo, w.positionM.z);
    hi = std::max(hi, w.positionM.z);
  }
  return hi - lo;
}

namespace {
// Mean z of the wheels that steer (`steered`) or do not; false when there are none of them.
bool meanWheelZ(const std::vector<WheelSpec>& wheels, bool steered, float& z) {
  float sum = 0;
  int n = 0;
  for (const auto& w : wheels)
    if (w.steered == steered) sum += w.positionM.z, ++n;
  if (n > 0) z = sum / static_cast<float>(n);
  return n > 0;
}
}  // namespace

// Takes the wheels that do not steer as the rear axle, wherever they sit; two such pairs at -1 and
// -3 count as one axle at -2. With no wheels the answer is 0.
float VehicleSpec::rearAxleZM() const {
  float z = 0;
  if (meanWheelZ(wheels, false, z) || wheels.empty()) return z;
  // Reached only when there are wheels and all of them steer. meanWheelZ leaves z untouched when
  // nothing matches, so the sum starts from 0.
  for (const auto& w : wheels) z += w.positionM.z;
  return z / static_cast<float>(wheels.size());
}

// Signed distance from the unsteered axle to the steered one: 1.35 - (-1.3) = 2.65 m on the
// fallback car, negative when the steered wheels are behind. With all wheels steered both means
// are the same and the result is 0.
float VehicleSpec::steeredAxleOffsetM() const {
  float z = 0;
  return meanWheelZ(wheels, true, z) ? z - rearAxleZM() : 0;
}

VehicleSpecFile parseVehicleSpecs(std::string_view jsonText, std::string_view sourceName) {
  VehicleSpecFile out;
  const std::string src(sourceName);
  Json root;
  try {
    root = Json::parse(jsonText.begin(), jsonText.end());
  } catch (const Json::exception& e) {
    out.error = src + ": not valid JSON (" + e.what() + ")";
    return out;
  }
  // The tests run left to right, so "vehicles" is looked up only on an object that has it; on this
  // non-const value the lookup would otherwise insert the key.
  if (!root.is_object() || !root.contains("vehicles") || !root["vehicles"].is_array()) {
    out.error = src + ": the top level must be an object with a \"vehicles\" list";
    return out;
  }
  const Json& list = root["vehicles"];
  if (list.size() < 3) {
    out.error = src + ": \"vehicles\" must hold at least the car, the bus and the truck (vehicles 0, 1 and 2)";
    return out;
  }
  try {
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& v = list[i];
      std::string label = src + ": vehicle " + std::to_string(i);
      // The name joins the label only if it is text, since this runs before readVehicle has
      // checked it.
      if (v.is_object() && v.contains("name") && v["name"].is_string()) label += " \"" + v["name"].get<std::string>() + "\"";
      if (!v.is_object()) throw SpecError{label + ": must be an object"};
      FieldReader r(label, v);
      // Vehicles are addressed by list position, so an entry moved or inserted without renumbering
      // is caught here instead of silently shifting later vehicles to other indices.
      double index = r.number("index");
      if (index != static_cast<double>(i))
        r.fail("index", "is " + numberText(index) + ", but the entry stands at position " + std::to_string(i) +
                            " of the list (vehicle indices are the list positions)");
      out.vehicles.push_back(readVehicle(r, v));
    }
  } catch (const SpecError& e) {
    // Vehicles read before the failing one are dropped, so a caller gets the full list or none.
    out.vehicles.clear();
    out.error = e.text;
  }
  return out;
}

// These values do not pass through readVehicle, so an edit must keep its rules by hand, such as
// rising curve rpm and falling gear ratios.
VehicleSpec fallbackVehicleSpec() {
  // The shipped car's tuning, kept here so that a broken file still leaves a good car.
  VehicleSpec s;
  s.name = "fallback car";
  s.massKg = 1300;
  s.bodySizeM = {1.8f, 1.3f, 4.4f};
  s.bodyCentreM = {0, 0.95f, 0};
  s.centreOfMassM = {0, 0.55f, 0.1f};
  // Used both as the height of the wheel centres and as the tyre radius, so the tyres just touch
  // the ground at y = 0.
  const float r = 0.32f;
  s.wheels = {
      {{-0.78f, r, 1.35f}, true, true, false},
      {{0.78f, r, 1.35f}, true, true, false},
      {{-0.78f, r, -1.3f}, false, false, true},
      {{0.78f, r, -1.3f}, false, false, true},
  };
  // The braces fill members by position, so reordering same-typed members of these structs would
  // swap values without a compile error.
  s.suspension = {0.3f, 0.18f, 48000, 3000, 4200};
  s.tyres = {r, 0.21f, 1.2f, 0.1f};
  s.engine = {800, 6500, {{800, 130}, {2000, 175}, {4000, 190}, {5500, 175}, {6500, 140}}};
  s.gearbox = {{3.5f, 2.1f, 1.45f, 1.1f, 0.87f}, 3.3f, 3.9f, 0.85f, 4000, 1800, 0.3f};
  s.topSpeedKmh = 120;
  s.reverseTopSpeedKmh = 20;
  s.brakes = {11000, 5000, 900};
  s.steering = {35, 7, 15, 140};
  return s;
}

}  // namespace engine
