// The player sees the bay: with every level and vehicle, at the start and while reversing, in
// the chase and the top view, the bay and its floating marker are not hidden under a HUD
// control, and when the bay is out of the picture the goal arrow that points to it is not
// either.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assists/GoalArrow.h"
#include "assists/ViewCycler.h"
#include "level/ParkingBay.h"
#include "level/ReverseGearSR.h"
#include "level/level_fixture.h"
#include "platform/app/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace engine;
using View = ViewCycler::View;

bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

struct Control {
  std::string name;
  Rect rect;
};

class HudClear : public level_test::LevelTest, public testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  // The HUD's drawn controls and readouts as they stand now (canvas units). The goal arrow, the
  // refusal line (it shows only with the vehicle in the bay) and the dash (cockpit only) are not
  // controls that could hide the bay.
  std::vector<Control> controls() {
    std::vector<Control> out;
    for (const UiSystem::Widget& w : world::system<UiSystem>().drawOrder()) {
      const std::string path = w.object->path();
      if (path.rfind("Canvas/Controller/", 0) != 0 && path.rfind("Canvas/HUD/", 0) != 0) continue;
      if (path.find("GoalGuide") != std::string::npos || path.find("ParkRefusal") != std::string::npos ||
          path.find("Dashboard") != std::string::npos)
        continue;
      bool draws = false;
      if (const Image* img = w.object->getComponent<Image>()) draws = img->isActiveAndEnabled() && img->color().a > 0.05f;
      if (const Text* t = w.object->getComponent<Text>()) draws = draws || (t->isActiveAndEnabled() && !t->text().empty());
      if (!draws || w.rect.size.x * w.rect.size.y > 0.3f * kCanvasWidth * kCanvasHeight) continue;
      out.push_back({w.object->name(), w.rect});
    }
    return out;
  }

  // Where a world point lands on the canvas, or nothing when it is off the picture.
  std::optional<Vec2> onCanvas(Vec3 p) {
    const Camera& cam = *object("Main Camera").getComponent<Camera>();
    const GoalArrow::ScreenPoint s =
        GoalArrow::project(cam.transform().position(), cam.transform().rotation(), cam.fieldOfViewDegrees, cam.aspect(), p);
    if (!s.onScreen()) return std::nullopt;
    return Vec2((s.ndc.x + 1) * 0.5f * kCanvasWidth, (1 - s.ndc.y) * 0.5f * kCanvasHeight);
  }

  // Checks the picture now; `when` names it in the failures.
  void checkClear(const std::string& when) {
    const int level = std::get<0>(GetParam());
    const std::vector<Control> hud = controls();
    auto under = [&](Vec2 p) -> const Control* {
      for (const Control& c : hud)
        if (c.rect.contains(p)) return &c;
      return nullptr;
    };
    GameObject& goal = *lm().EndPos[static_cast<size_t>(level)];
    const ParkingBay& bay = *goal.getComponent<ParkingBay>();
    // The painted bay, sampled: what share of it that is in the picture lies under a control.
    int seen = 0, hidden = 0;
    std::string worst;
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        const Vec3 local{(i / 6.0f - 0.5f) * bay.widthM, 0.03f, (j / 6.0f - 0.5f) * bay.lengthM};
        const auto at = onCanvas(goal.transform().transformPoint(local));
        if (!at) continue;
        ++seen;
        if (const Control* c = under(*at)) ++hidden, worst = c->name;
      }
    const auto centre = onCanvas(goal.transform().position() + Vec3(0, 0.03f, 0));
    // The marker floats over the bay from 2.6 m to 5.2 m.
    std::vector<Vec2> marker;
    for (float up : {2.6f, 3.9f, 5.2f})
      if (const auto at = onCanvas(goal.transform().position() + Vec3(0, up, 0))) marker.push_back(*at);
    if (centre) {
      const Control* c = under(*centre);
      EXPECT_TRUE(c == nullptr) << when << ": the bay's middle lies under " << (c ? c->name : "");
      EXPECT_TRUE(hidden == 0) << when << ": " << hidden << " of " << seen << " points of the bay in the picture lie under the HUD, "
                                  << worst << " among them";
    }
    for (Vec2 m : marker) {
      const Control* c = under(m);
      EXPECT_TRUE(c == nullptr) << when << ": the bay's floating marker lies under " << (c ? c->name : "");
    }
    if (!centre) {
      // Out of the picture: the arrow shows the way, and nothing lies over it.
      const GoalArrow& arrow = *world::findObjectOfType<GoalArrow>();
      EXPECT_TRUE(arrow.showing) << when << ": the bay is out of the picture and no arrow points to it";
      for (const UiSystem::Widget& w : world::system<UiSystem>().drawOrder()) {
        if (w.object->name() != "GoalArrow" && w.object->name() != "GoalDistance") continue;
        for (const Control& c : hud)
          EXPECT_FALSE(overlaps(c.rect, w.rect)) << when << ": " << w.object->name() << " lies under " << c.name;
      }
    }
  }
};

TEST_P(HudClear, NoControlHidesTheBayOrTheArrowToIt) {
  const auto [level, car] = GetParam();
  choose(1, level, car);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(level));
  startDriving();
  seconds(3);  // the intro hands over and the chase camera settles behind the vehicle
  ViewCycler& views = *world::findObjectOfType<ViewCycler>();
  checkClear("at the start, chase view");
  // Wherever the bay lies off the picture, the arrow to it and its distance stay clear of the HUD.
  const std::vector<Control> hud = controls();
  // And no control or readout lies over another (the hazard switch once covered the speed).
  const std::set<std::string> own = {"DistanceTextBack", "GearTextBack", "SpeedTextBack", "BarBack", "StageTextBack", "ClockTextBack",
                                     "CollisionTextBack", "FuelGauge", "PauseButton", "CameraButton", "ViewButton", "IndicatorLeft",
                                     "IndicatorRight", "HazardButton", "StartEngineButton", "SeatBeltButton", "SteeringWheel",
                                     "Accelerator", "Brake", "Handbrake", "ReverseButton", "HornButton"};
  for (size_t i = 0; i < hud.size(); ++i)
    for (size_t j = i + 1; j < hud.size(); ++j)
      if (own.count(hud[i].name) && own.count(hud[j].name))
        EXPECT_FALSE(overlaps(hud[i].rect, hud[j].rect)) << hud[i].name << " lies over " << hud[j].name;
  for (int deg = 0; deg < 360; deg += 5) {
    const float a = glm::radians(static_cast<float>(deg));
    const Vec2 middle{kCanvasWidth / 2, kCanvasHeight / 2};
    const Rect arrow{middle + GoalArrow::ArrowOffset(a) - GoalArrow::kArrowSize / 2.0f, GoalArrow::kArrowSize};
    const Rect label{middle + GoalArrow::LabelOffset(a) - GoalArrow::kLabelSize / 2.0f, GoalArrow::kLabelSize};
    for (const Control& c : hud) {
      EXPECT_FALSE(overlaps(c.rect, arrow)) << "the goal arrow at " << deg << " degrees lies under " << c.name;
      EXPECT_FALSE(overlaps(c.rect, label)) << "the goal distance at " << deg << " degrees lies under " << c.name;
    }
  }
  views.setView(View::Top);
  frames(3);
  checkClear("at the start, top view");
  views.setView(View::Chase);
  // Backing away from the start, as the reverse tasks begin.
  if (ReverseGearSR* gear = world::findObjectOfType<ReverseGearSR>()) gear->showReverse();
  drive(0.5f);
  seconds(1.0f);
  drive(0, 1);
  seconds(0.5f);
  checkClear("reversing, chase view");
  views.setView(View::Top);
  frames(3);
  checkClear("reversing, top view");
}

std::string caseName(const testing::TestParamInfo<std::tuple<int, int>>& i) {
  const char* names[] = {"car", "bus", "truck"};
  return "level" + std::to_string(std::get<0>(i.param)) + "_" + names[std::get<1>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryLevelAndVehicle, HudClear, testing::Combine(testing::Range(0, 30), testing::Values(0, 1, 2)), caseName);

}  // namespace
