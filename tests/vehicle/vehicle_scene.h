#pragma once
// A small driving ground for the vehicle tests: a flat (or tilted) slab, vehicles from
// assets/vehicles.json, obstacles and triggers, and helpers to drive through the automation
// input and sample the vehicle as the frames run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"
#include "support/engine_fixture.h"

namespace vehicle_test {

using namespace engine;

inline constexpr float kDt = 0.02f;  // one frame, one physics step

class VehicleTest : public testing_support::EngineTest {
 protected:
  VehicleTest() {
    VehicleController::reverseGear = false;
    VehicleLibrary::reset();
  }
  ~VehicleTest() override { VehicleController::reverseGear = false; }

  // Starts over with an empty engine (the cases of a table each get a clean world).
  void freshEngine() {
    eng.reset();
    eng.renew();
  }

  // A static slab whose top face passes through the origin, tilted about the x axis by
  // `slopeDeg` (positive: the ground rises toward +z).
  GameObject& ground(float slopeDeg = 0, Vec3 size = {2000, 1, 2000}) {
    GameObject& g = GameObject::create("Ground");
    g.transform().setRotation(math::angleAxis(-slopeDeg, math::kRight));
    g.transform().setPosition(g.transform().rotation() * Vec3(0, -size.y * 0.5f, 0));
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }

  GameObject& box(const std::string& name, Vec3 centre, Vec3 size, bool trigger = false) {
    GameObject& o = GameObject::create(name);
    o.transform().setPosition(centre);
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return o;
  }

  // A vehicle of `index` standing at `position` (its origin: the ground under its middle),
  // facing `yawDeg`, with the engine started (can-control) unless asked otherwise.
  VehicleController& vehicle(int index, Vec3 position = {0, 0, 0}, float yawDeg = 0, bool started = true) {
    VehicleController* v = nullptr;
    {
      // The vehicle data is read on creation: set the index before the life-cycle runs.
      world::BuildScope scope(*eng);
      GameObject& o = GameObject::create("Vehicle" + std::to_string(index));
      o.setTag("Player");
      o.transform().setPosition(position);
      o.transform().setEulerAngles({0, yawDeg, 0});
      v = &o.addComponent<VehicleController>();
      v->vehicleIndex = index;
      // As the level scene does: the saved steering method and sound switches go in on creation.
      v->steeringMethod = PlayerPrefs::GetInt("controll");
      v->gameSoundsMuted = PlayerPrefs::GetInt("GMusic") == 1;
      v->vehicleSoundsMuted = PlayerPrefs::GetInt("VSound") == 1;
    }
    v->canControl = started;
    return *v;
  }

  void drive(float throttle, float brake = 0, float steer = 0, bool handbrake = false) {
    DriveInput in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    in.handbrake = handbrake;
    world::system<HeldDriveInput>().hold(in);
  }

  void seconds(float s, const std::function<void()>& eachFrame = {}) {
    int frames = static_cast<int>(std::lround(s / kDt));
    for (int i = 0; i < frames; ++i) {
      eng.step(kDt);
      if (eachFrame) eachFrame();
    }
  }
  // Runs frames until `done` holds or `limitSeconds` pass; returns the seconds it took.
  float until(const std::function<bool()>& done, float limitSeconds) {
    float t = 0;
    while (t < limitSeconds && !done()) {
      eng.step(kDt);
      t += kDt;
    }
    return t;
  }

  static Vec3 pos(const VehicleController& v) { return v.gameObject().transform().position(); }
  static float yaw(const VehicleController& v) { return v.gameObject().transform().eulerAngles().y; }

};

}  // namespace vehicle_test
