#pragma once
// The tuning table of one vehicle, as assets/vehicles.json writes it, and its loader.
//
// Units are SI throughout: metres, kilograms, newtons, seconds; speeds say km/h in their names,
// angles say degrees. Positions are in the vehicle's own frame: +X right, +Y up, +Z forward,
// origin where the level places the vehicle (the centre of its footprint, on the ground when
// the suspension is at rest length and unloaded).
//
// Every field is required and has a plausible range (a car is not a kilometre long, has not a
// thousand wheels, and weighs neither a gram nor 1e30 kg: physics would turn such values into
// NaN positions without a word). A file with a missing, mistyped or out-of-range field is refused
// as a whole, with a message that names the vehicle (index and name) and the field's path,
// e.g. `vehicles.json: vehicle 1 "bus": field "suspension.stiffnessNPerM" must be a positive
// number`. The loader never throws.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct WheelSpec {
  // Wheel centre with the suspension at its rest length (unloaded), vehicle frame.
  Vec3 positionM{0, 0, 0};
  bool steered = false;
  bool driven = false;
  bool handbrake = false;  // the handbrake acts on this wheel
};

struct SuspensionSpec {
  float restLengthM = 0.3f;      // spring length with no load
  float travelM = 0.2f;          // how far the spring may compress from rest length
  float stiffnessNPerM = 50000;  // per wheel
  float compressionDampingNsPerM = 3000;  // per wheel, while the spring shortens
  float reboundDampingNsPerM = 4000;      // per wheel, while it lengthens
};

struct TyreSpec {
  float radiusM = 0.33f;
  float widthM = 0.22f;
  float friction = 1.0f;       // grip coefficient against the suspension load
  float rollInfluence = 0.1f;  // 0 = side forces at the centre of mass (no body roll), 1 = at the road
};

struct EngineSpec {
  float idleRpm = 800;
  float redlineRpm = 6500;
  // (rpm, newton-metres), rpm strictly ascending, at least two points; torque between points
  // is interpolated, outside them held at the end values.
  std::vector<std::pair<float, float>> torqueCurveNm;
};

struct GearboxSpec {
  std::vector<float> forwardRatios;  // gear 1 first, each below the one before
  float reverseRatio = 3.3f;
  float finalDrive = 3.9f;
  float efficiency = 0.85f;  // 0..1, share of the engine torque that reaches the wheels
  float upshiftRpm = 5200;
  float downshiftRpm = 2200;
  float shiftSeconds = 0.3f;  // minimum time between two shifts
};

struct BrakeSpec {
  float forceN = 10000;          // all wheels together, at full brake pedal
  float handbrakeForceN = 6000;  // the handbrake wheels together
  // Resistance felt with neither pedal pressed (rolling resistance and engine braking),
  // all wheels together.
  float coastForceN = 500;
};

struct SteeringSpec {
  float lockDeg = 35;             // road-wheel angle at full lock, at parking speeds
  float lockAtTopSpeedDeg = 8;    // what is left of it at top speed (speed-sensitive steering)
  float fullLockBelowKmh = 15;    // full lock is available up to this speed
  float rateDegPerS = 120;        // how fast the road wheels turn toward the wanted angle
};

struct VehicleSpec {
  std::string name;
  float massKg = 1300;
  Vec3 bodySizeM{1.8f, 1.4f, 4.4f};    // the collision box: width, height, length
  Vec3 bodyCentreM{0, 0.9f, 0};        // its centre, vehicle frame
  Vec3 centreOfMassM{0, 0.6f, 0};      // vehicle frame
  std::vector<WheelSpec> wheels;
  SuspensionSpec suspension;
  TyreSpec tyres;
  EngineSpec engine;
  GearboxSpec gearbox;
  float topSpeedKmh = 120;
  float reverseTopSpeedKmh = 20;
  BrakeSpec brakes;
  SteeringSpec steering;

  // Engine torque at `rpm` from the curve.
  float torqueAt(float rpm) const;
  // Distance between the foremost and rearmost axle.
  float wheelbaseM() const;
  // Where the vehicle turns about along its length: the mean z of the unsteered wheels (of all
  // wheels when every wheel steers); 0 without wheels.
  float rearAxleZM() const;
  // How far ahead of that the steered wheels sit on average (0 when none steer).
  float steeredAxleOffsetM() const;
};

struct VehicleSpecFile {
  std::vector<VehicleSpec> vehicles;  // by vehicle index: 0 car, 1 bus, 2 truck, 3.. extras
  std::string error;                  // empty when the file was accepted
  bool ok() const { return error.empty(); }
};

// Parses and checks a whole file. `sourceName` starts every error message.
VehicleSpecFile parseVehicleSpecs(std::string_view jsonText, std::string_view sourceName = "vehicles.json");

// A plain car that is used for every vehicle index when the spec file cannot be read, so that
// a broken file leaves the game drivable (the error is logged by the library).
VehicleSpec fallbackVehicleSpec();

}  // namespace engine
