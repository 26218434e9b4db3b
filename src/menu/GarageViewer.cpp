/*
 * Switches the garage between its normal page and a view in which the player turns the vehicle.
 * ShowVehicle3D hides the page's objects and hands the view from the showroom camera to the orbit
 * camera, and HideVehicle3D undoes this from the list saved in restore_. While viewing, onUpdate
 * spends the pending turn angle a little each frame.
 */
#include "menu/GarageViewer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/reflect_json.h"

#include "menu/GarageCamera.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "platform/vehicle/orbit_camera.h"
#include "state/PrefKeys.h"

void GarageViewer::reflect(engine::Reflector<GarageViewer>& r) {
  r.field("hiddenWhileViewing", &GarageViewer::hiddenWhileViewing)
      .field("viewControls", &GarageViewer::viewControls)
      .field("orbit", &GarageViewer::orbit)
      .field("showroomCamera", &GarageViewer::showroomCamera)
      .field("turnStepDeg", &GarageViewer::turnStepDeg)
      .field("viewing", [](const GarageViewer& g) { return engine::Json(g.viewing()); })
      .handler("ShowVehicle3D", &GarageViewer::ShowVehicle3D)
      .handler("HideVehicle3D", &GarageViewer::HideVehicle3D)
      .handler("TurnLeft", &GarageViewer::TurnLeft)
      .handler("TurnRight", &GarageViewer::TurnRight);
}

void GarageViewer::ShowVehicle3D() {
  // A second call would clear restore_ and find the objects already hidden, so nothing would bring
  // them back.
  if (viewing_) return;
  viewing_ = true;
  pendingTurnDeg_ = 0;
  restore_.clear();
  // Only objects active now are remembered, so those already hidden stay hidden afterwards.
  for (const auto& h : hiddenWhileViewing)
    if (engine::GameObject* o = h.get(); o && o->activeSelf()) {
      o->setActive(false);
      restore_.push_back(h);
    }
  if (engine::GameObject* c = viewControls.get()) c->setActive(true);
  if (engine::Text* t = vehicleName.get()) {
    const int id = engine::PlayerPrefs::GetInt(PrefKeys::CarID);
    // An id outside the list gives an empty name: with three names, id 3 shows nothing.
    t->setText(id >= 0 && id < static_cast<int>(vehicleNames.size()) ? vehicleNames[static_cast<size_t>(id)] : "");
  }
  if (GarageCamera* g = showroomCamera.get()) g->setEnabled(false);
  if (engine::OrbitCamera* o = orbit.get()) o->setEnabled(true);
}

void GarageViewer::HideVehicle3D() {
  if (!viewing_) return;
  viewing_ = false;
  pendingTurnDeg_ = 0;
  if (engine::OrbitCamera* o = orbit.get()) o->setEnabled(false);
  if (engine::GameObject* c = viewControls.get()) c->setActive(false);
  for (const auto& h : restore_)
    if (engine::GameObject* o = h.get()) o->setActive(true);
  restore_.clear();
  if (GarageCamera* g = showroomCamera.get()) {
    g->setEnabled(true);
    g->GoTarget(0);  // back to its own spot, gliding
  }
}

void GarageViewer::onUpdate() {
  engine::OrbitCamera* o = orbit.get();
  if (!viewing_ || !o || pendingTurnDeg_ == 0) return;
  // At 90 degrees per second a 0.1 s frame turns 9 of 30 pending degrees and leaves 21. The last
  // step takes exactly what remains, so the angle ends at 0 without overshooting. Unscaled time
  // keeps the turn going at time scale 0.
  const float step = std::min(std::abs(pendingTurnDeg_), turnDegPerSecond * engine::Time::unscaledDeltaTime());
  const float signedStep = pendingTurnDeg_ > 0 ? step : -step;
  o->yawDeg += signedStep;
  pendingTurnDeg_ -= signedStep;
}

// Leaving while viewing restores the page; otherwise the guard in HideVehicle3D makes this do
// nothing.
void GarageViewer::onDisable() { HideVehicle3D(); }
