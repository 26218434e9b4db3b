/*
 * Replays a recorded run as a translucent car beside the live one. onStart builds the body and
 * stands it at the recording's control step; onUpdate waits until a live vehicle can be
 * controlled, then moves the body along the track by the time elapsed since. Both drives are thus
 * compared from the moment of control, whatever came before it.
 */
#include "assists/GhostCar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world_create.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shape.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"

using namespace engine;

void GhostCar::reflect(Reflector<GhostCar>& r) {
  r.field("started", [](const GhostCar& g) { return g.started(); })
      .field("trackSamples", [](const GhostCar& g) { return static_cast<int64_t>(g.run.track.size()); });
}

// Converts steps since control into a fractional index into the track, whose samples lie
// kTrackSteps apart, and blends the two neighbours. Negative times count as 0, an empty track
// gives a default pose, and past the end the last pose holds.
ReplayRecording::Pose GhostCar::poseAt(double stepsSinceControl) const {
  if (run.track.empty()) return {};
  const double step = static_cast<double>(run.controlStep()) + std::max(0.0, stepsSinceControl);
  const double at = step / ReplayRecording::kTrackSteps;
  const size_t i = static_cast<size_t>(std::floor(at));
  if (i + 1 >= run.track.size()) return run.track.back();
  const ReplayRecording::Pose& a = run.track[i];
  const ReplayRecording::Pose& b = run.track[i + 1];
  // The level puts the vehicle on its start during the first steps: no gliding across a jump
  // (3 m between samples is over 100 km/h), the later sample stands.
  const float dx = b.x - a.x, dz = b.z - a.z;
  if (dx * dx + dz * dz > 9.0f) return b;
  const float t = static_cast<float>(at - static_cast<double>(i));
  // From 350 to 10 degrees: 200 after the modulo, so a turn of +20; from 10 to 350 it is -20. A
  // plain difference would spin the car the long way.
  float turn = std::fmod(b.yawDeg - a.yawDeg + 540.0f, 360.0f) - 180.0f;  // the short way round
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.yawDeg + turn * t};
}

void GhostCar::onStart() {
  const VehicleSpec data = VehicleLibrary::vehicleSpec(run.carId);
  GameObject& body = world::createObject(gameObject().engine(), "GhostBody");
  // A pale blue see-through body box and cabin: drawn after the solid world, casting nothing.
  Material glass = Material::ofColor({0.55f, 0.8f, 1.0f, 0.35f}, 0.6f);
  glass.emission = {0.15f, 0.25f, 0.35f, 1};
  GameObject& box = world::createObject(gameObject().engine(), "Body", &body);
  box.transform().setLocalPosition({data.bodyCentreM.x, data.bodyCentreM.y, data.bodyCentreM.z});
  MeshRenderer& m = box.addComponent<MeshRenderer>();
  m.setShape(MeshShape::box({data.bodySizeM.x, data.bodySizeM.y * 0.6f, data.bodySizeM.z}));
  m.setMaterial(glass);
  m.setCastShadows(false);
  GameObject& cabin = world::createObject(gameObject().engine(), "Cabin", &body);
  // The lower box reaches 0.3 of the body height above the centre and the cabin starts at 0.275,
  // so the two overlap slightly and leave no gap.
  cabin.transform().setLocalPosition({data.bodyCentreM.x, data.bodyCentreM.y + data.bodySizeM.y * 0.45f, data.bodyCentreM.z - data.bodySizeM.z * 0.05f});
  MeshRenderer& c = cabin.addComponent<MeshRenderer>();
  c.setShape(MeshShape::box({data.bodySizeM.x * 0.85f, data.bodySizeM.y * 0.35f, data.bodySizeM.z * 0.55f}));
  c.setMaterial(glass);
  c.setCastShadows(false);
  body_ = &body;
  const ReplayRecording::Pose p = poseAt(0);
  body.transform().setPosition({p.x, p.y, p.z});
  body.transform().setEulerAngles({0, p.yawDeg, 0});
}

void GhostCar::onUpdate() {
  GameObject* body = body_.get();
  if (!body) return;
  // Takes the first active vehicle in the list and keeps it; while none is found, the search
  // repeats each frame.
  if (!live_)
    for (const auto& h : vehicles)
      if (GameObject* o = h.get(); o && o->activeInHierarchy()) live_ = o->getComponent<VehicleController>();
  VehicleController* live = live_.get();
  if (!started()) {
    if (!live || !live->canControl) return;
    // The ghost's clock starts in the first frame with control, so the wait before it does not
    // count.
    startTime_ = Time::time();
  }
  // Seconds become physics steps, the recording's unit: 1.5 s at a 0.02 s step is 75 steps.
  const ReplayRecording::Pose p = poseAt((Time::time() - startTime_) / Time::fixedDeltaTime());
  body->transform().setPosition({p.x, p.y, p.z});
  body->transform().setEulerAngles({0, p.yawDeg, 0});
}
