/*
 * Turns ray-cast gaps at both bumpers into coloured arcs, distance labels and a beep. While the
 * switch is on and a vehicle is found, onUpdate has bumperDistance fill the front and rear
 * readings, hands each to showArcs and its label, then calls updateBeep, which works from the
 * smaller of the two and so has to come last. A negative distance means nothing is there, and
 * every step tests for it before comparing. The switch is read once in onStart; the beep's timer
 * carries over from frame to frame.
 */
#include "assists/ParkingSensors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assists/AssistSettings.h"
#include "platform/engine.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/reflect_json.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {

constexpr Color kBandColours[3] = {{0.2f, 0.85f, 0.35f, 1}, {1.0f, 0.82f, 0.1f, 1}, {0.95f, 0.2f, 0.15f, 1}};
constexpr Color kArcOff{1, 1, 1, 0.18f};
// The rays start this far outside the body box, so they never start inside the vehicle.
constexpr float kOutsideMetres = 0.02f;
// Heights of the two rows of rays above the ground: low for kerbs and stones, higher for the
// bumpers of other vehicles.
constexpr float kRowHeights[2] = {0.3f, 0.65f};
// A hit on a surface facing up this steeply is ground, not an obstacle.
constexpr float kGroundNormalY = 0.7f;

}  // namespace

// The beep interval is worked out from the readings when asked for and leaves out the mute tests
// of updateBeep, so it can show a beat while nothing sounds.
void ParkingSensors::reflect(Reflector<ParkingSensors>& r) {
  r.field("frontDistanceM", &ParkingSensors::frontDistanceM)
      .field("rearDistanceM", &ParkingSensors::rearDistanceM)
      .field("beepInterval", [](const ParkingSensors& s) { return toJson(beepIntervalSeconds(s.nearestM())); })
      .field("switchOn", &ParkingSensors::enabledSwitch_);
}

// kNone is negative, so a plain minimum would prefer it to a real reading. With front -1 and rear
// 0.8 this gives 0.8; with both at -1 it gives -1.
float ParkingSensors::nearestM() const {
  if (frontDistanceM < 0) return rearDistanceM;
  if (rearDistanceM < 0) return frontDistanceM;
  return std::min(frontDistanceM, rearDistanceM);
}

float ParkingSensors::bumperDistance(PhysicsWorld& world, const VehicleController& vehicle, bool front) {
  const VehicleSpec& data = vehicle.vehicleSpec();
  const Transform& t = vehicle.transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  const Vec3 half = data.bodySizeM * 0.5f;
  const float sign = front ? 1.0f : -1.0f;
  // The body's centre may lie off the vehicle's origin. With a half length of 2 and a centre at
  // 0.1, the front rays start at z = 2.12 and the rear ones at -1.92.
  const float bumperZ = data.bodyCentreM.z + sign * (half.z + kOutsideMetres);
  const Vec3 forward = rotation * Vec3(0, 0, sign);
  const Vec3 right = rotation * Vec3(1, 0, 0);
  const GameObject* self = &vehicle.gameObject();

  float best = kNone;
  auto cast = [&](Vec3 localOrigin, Vec3 worldDir) {
    RaycastHit hit;
    const Vec3 origin = position + rotation * localOrigin;
    if (!world.raycast(origin, worldDir, kRangeMetres, &hit)) return;
    // 0.7 lets through only faces tilted more than about 46 degrees from level.
    if (hit.normal.y > kGroundNormalY) return;
    const GameObject* o = hit.gameObject();
    // The collider hit may belong to a child of the vehicle, so its parents are walked up to the
    // root before it counts as an obstacle.
    for (const GameObject* p = o; p; p = p->transform().parent() ? &p->transform().parent()->gameObject() : nullptr)
      if (p == self) return;
    if (best < 0 || hit.distance < best) best = hit.distance;
  };
  // On the low row five rays straight out across the bumper and one from each corner, turned
  // 35 degrees outward; on the high row three across.
  const float cornerTurn = glm::radians(35.0f);
  for (float y : kRowHeights) {
    const int kAcross = y == kRowHeights[0] ? 5 : 3;
    for (int i = 0; i < kAcross; ++i) {
      // Spreads the rays evenly from 5 cm inside one side to 5 cm inside the other: five rays on a
      // half width of 0.9 start at -0.85, -0.425, 0, 0.425 and 0.85.
      const float x = (static_cast<float>(i) / (kAcross - 1) * 2 - 1) * (half.x - 0.05f);
      cast({x, y, bumperZ}, forward);
    }
    for (float side : {-1.0f, 1.0f}) {
      if (y != kRowHeights[0]) break;
      const Vec3 dir = forward * std::cos(cornerTurn) + right * (side * std::sin(cornerTurn));
      cast({side * (half.x + kOutsideMetres), y, bumperZ}, dir);
    }
  }
  return best;
}

float ParkingSensors::beepIntervalSeconds(float d) {
  if (d < 0 || d >= kBeepFromMetres) return -1;
  if (d < kContinuousBelowMetres) return 0;
  // From a slow 0.7 s at the far end down to 0.1 s just above the continuous tone.
  const float f = (d - kContinuousBelowMetres) / (kBeepFromMetres - kContinuousBelowMetres);
  // At 0.9 m, f is 0.5 and the beeps come 0.4 s apart.
  return 0.1f + 0.6f * f;
}

int ParkingSensors::band(float d) {
  if (d < 0) return -1;
  int b = -1;
  // Relies on kArcMetres falling from far to near, so the last limit passed is the nearest band:
  // 0.6 m is under 1.5 and 0.9 but not 0.45, which gives 1.
  for (int i = 0; i < 3; ++i)
    if (d < kArcMetres[static_cast<size_t>(i)]) b = i;
  return b;
}

void ParkingSensors::onStart() {
  enabledSwitch_ = AssistSettings::on(AssistSettings::Switch::Sensors);
  if (GameObject* hud = hudRoot.get()) hud->setActive(enabledSwitch_);
  if (auto* v = world::findObjectOfType<VehicleController>()) vehicle_ = v;
  if (AudioSource* src = beepSource.get()) {
    const AudioClip* clip = AudioClip::find("sensor_beep");
    if (!clip) clip = &AudioClip::registerClip("sensor_beep", 0.08f);
    src->setClip(clip);
  }
}

void ParkingSensors::onDisable() {
  if (AudioSource* src = beepSource.get()) src->stop();
}

void ParkingSensors::onUpdate() {
  VehicleController* v = vehicle_.get();
  if (!v || !v->isActiveAndEnabled()) {
    if (auto* found = world::findObjectOfType<VehicleController>()) vehicle_ = v = found;
  }
  // The beep is still updated here, with the readings cleared, so that a steady tone already
  // sounding is ended.
  if (!enabledSwitch_ || !v) {
    frontDistanceM = rearDistanceM = kNone;
    updateBeep();
    return;
  }
  PhysicsWorld& physics = world::system<PhysicsWorld>();
  frontDistanceM = bumperDistance(physics, *v, true);
  rearDistanceM = bumperDistance(physics, *v, false);
  showArcs(frontArcs, frontDistanceM);
  showArcs(rearArcs, rearDistanceM);
  auto setLabel = [](const Handle<Text>& h, float d) {
    Text* t = h.get();
    if (!t) return;
    // Blank from the outer arc's limit on: an obstacle at 2 m is in the reading but not on the
    // label.
    if (d < 0 || d >= kArcMetres[0]) {
      t->setText("");
      return;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.1f 米", d);
    t->setText(buf);
  };
  setLabel(frontLabel, frontDistanceM);
  setLabel(rearLabel, rearDistanceM);
  updateBeep();
}

void ParkingSensors::showArcs(const std::array<Handle<Image>, 3>& arcs, float d) {
  const int b = band(d);
  // With band -1 no arc satisfies i <= b, so the colour table is never indexed with -1.
  for (int i = 0; i < 3; ++i)
    if (Image* img = arcs[static_cast<size_t>(i)].get()) img->setColor(i <= b ? kBandColours[b] : kArcOff);
}

void ParkingSensors::updateBeep() {
  AudioSource* src = beepSource.get();
  if (!src || !src->isActiveAndEnabled()) return;
  const VehicleController* v = vehicle_.get();
  const bool silent = !enabledSwitch_ || !v || !v->canControl || PlayerPrefs::GetInt(PrefKeys::VSound) == 1 ||
                      Time::timeScale() == 0 || AudioListener::isPaused();
  const float interval = silent ? -1 : beepIntervalSeconds(nearestM());
  if (interval == 0) {
    // Started only when not already looping and playing; calling play() every frame would keep
    // restarting the clip.
    if (!src->loop() || !src->isPlaying()) {
      src->setLoop(true);
      src->play();
    }
    return;
  }
  if (src->loop()) {
    src->setLoop(false);
    src->stop();
  }
  if (interval < 0) {
    sinceBeepSeconds_ = 1e3f;  // the first beep comes at once when something appears
    return;
  }
  // Unscaled time keeps the beat in real seconds whatever the time scale.
  sinceBeepSeconds_ += Time::unscaledDeltaTime();
  if (sinceBeepSeconds_ >= interval) {
    sinceBeepSeconds_ = 0;
    src->playOneShot(src->clip());
  }
}
