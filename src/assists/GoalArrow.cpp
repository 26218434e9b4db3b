/*
 * Each late update projects the parking bay's centre through the camera and, when it falls outside
 * the view, swings an arrow and a distance label round the screen's centre toward it. project()
 * gives the screen point, onScreen() decides whether the arrow is needed, and the point's angle
 * feeds both offset functions. Vehicle and goal are kept between frames and searched for again
 * once missing or inactive.
 */
#include "assists/GoalArrow.h"

#include <cmath>

#include "assists/AssistSettings.h"
#include "assists/BayLocator.h"
#include "level/ParkingDestination.h"
#include "platform/engine.h"
#include "platform/app/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameFormat.h"

using namespace engine;

void GoalArrow::reflect(Reflector<GoalArrow>& r) {
  r.field("showing", &GoalArrow::showing).field("distanceM", &GoalArrow::distanceM);
}

// The y term is negated because the canvas counts downward: a bay straight up (90 degrees) gives
// (0, -170), one to the right (330, 0).
Vec2 GoalArrow::ArrowOffset(float angle) { return {kOrbit.x * std::cos(angle), -kOrbit.y * std::sin(angle)}; }
Vec2 GoalArrow::LabelOffset(float angle) { return {(kOrbit.x - 70) * std::cos(angle), -(kOrbit.y - 60) * std::sin(angle)}; }

bool GoalArrow::ScreenPoint::onScreen() const { return inFront && std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1; }

GoalArrow::ScreenPoint GoalArrow::project(Vec3 camPos, Quat camRot, float fovY, float aspect, Vec3 p) {
  const Vec3 d = glm::inverse(camRot) * (p - camPos);  // camera frame: +z ahead, +y up
  ScreenPoint s;
  s.inFront = d.z > 0.05f;
  const float t = std::tan(glm::radians(fovY) * 0.5f);
  if (s.inFront) {
    // d.z * t is half the view's height at that depth, so the edge is 1: with a 90 degree field of
    // view, 5 up at 10 ahead gives y = 0.5.
    s.ndc = {d.x / (d.z * t * aspect), d.y / (d.z * t)};
  } else {
    // Behind: only the direction matters; point the way to turn (straight down when it is
    // dead behind).
    Vec2 dir{d.x, d.y};
    // A near-zero direction cannot be normalised, so it is replaced first.
    if (glm::length(dir) < 1e-3f) dir = {0, -1};
    s.ndc = glm::normalize(dir) * 10.0f;
  }
  return s;
}

void GoalArrow::onStart() {
  switchOn_ = AssistSettings::on(AssistSettings::Switch::GoalArrow);
  setShowing(false);
}

void GoalArrow::setShowing(bool on) {
  showing = on;
  if (GameObject* a = arrow.get(); a && a->activeSelf() != on) a->setActive(on);
  if (Text* t = distanceLabel.get(); t && t->gameObject().activeSelf() != on) t->gameObject().setActive(on);
}

void GoalArrow::onLateUpdate() {
  if (!switchOn_) return setShowing(false);
  VehicleController* v = vehicle_.get();
  if (!v || !v->isActiveAndEnabled()) vehicle_ = v = world::findObjectOfType<VehicleController>();
  ParkingDestination* goal = goal_.get();
  if (!goal || !goal->isActiveAndEnabled()) goal_ = goal = findActiveGoal();
  GameObject* camObject = mainCamera.get();
  const Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
  if (!v || !cam || !goal || !v->canControl) return setShowing(false);
  const BayPlace bay = bayOf(*goal);

  const Vec3 gap = bay.centreWorld - v->transform().position();
  // Height is left out: a bay 3 m across and 4 m along reads 5 m, whatever the slope.
  distanceM = std::sqrt(gap.x * gap.x + gap.z * gap.z);
  const ScreenPoint s = project(cam->transform().position(), cam->transform().rotation(), cam->fieldOfViewDegrees,
                                cam->aspect(), bay.centreWorld);
  // distanceM is already up to date here, even though the label stays hidden.
  if (s.onScreen()) return setShowing(false);
  setShowing(true);

  // On screen, "up" is toward the top; the canvas's y grows downward.
  const float angle = std::atan2(s.ndc.y, s.ndc.x);
  if (GameObject* a = arrow.get()) {
    a->transform().setLocalEulerAngles({0, 0, glm::degrees(angle)});
    if (auto* rt = a->getComponent<RectTransform>())
      rt->setAnchoredPosition(ArrowOffset(angle));
  }
  if (Text* t = distanceLabel.get()) {
    t->setText(GameFormat::Int(static_cast<int>(std::lround(distanceM))) + " 米");
    if (auto* rt = t->gameObject().getComponent<RectTransform>())
      rt->setAnchoredPosition(LabelOffset(angle));
  }
}
