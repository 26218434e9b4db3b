// While driving, no HUD control or readout lies over another one: a button half under a pill
// reads as broken and takes the other's presses. Checked with the engine running and every
// assist that adds buttons switched on, on a 16:9 screen and on a 20:9 phone.
#include <map>
#include <string>

#include "assists/AssistSettings.h"
#include "level/level_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace level_test {
namespace {

using namespace engine;

bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The control a drawn widget belongs to: its first name under the HUD's roots, or "" for one that
// is not a driving control (the goal arrow, the refusal line, the cockpit's dash, cards that show
// only before the engine starts or on a panel).
std::string controlOf(const std::string& path) {
  for (const char* root : {"Canvas/Controller/", "Canvas/HUD/"}) {
    if (path.rfind(root, 0) != 0) continue;
    const std::string rest = path.substr(std::string(root).size());
    std::string name = rest.substr(0, rest.find('/'));
    // A readout's pill is drawn as a sibling behind it.
    if (name.size() > 4 && name.ends_with("Back")) name.resize(name.size() - 4);
    for (const char* skip : {"GoalGuide", "ParkRefusal", "Dashboard", "LevelHint", "Panel", "Help1", "Help2"})
      if (name.find(skip) != std::string::npos) return "";
    return name;
  }
  return "";
}

TEST_F(LevelTest, NoDrivingControlLiesOverAnother) {
  // The wheel (1) or the arrow keys (2) on the screen.
  for (int steering : {1, 2})
  for (Vec2 screen : {Vec2(1920, 1080), Vec2(2400, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << ", steering " << steering);
    setScreenRect(canvasViewport(screen).screenIn(screen));
    freshEngine();
    PlayerPrefs::SetInt("controll", steering);
    for (AssistSettings::Switch s : {AssistSettings::Switch::Views, AssistSettings::Switch::Signals}) AssistSettings::set(s, true);
    choose(1, 0);
    load(1);
    frames(5);
    click("Canvas/Controller/StartEngineButton");
    click("Canvas/Controller/SeatBeltButton");
    frames(30);
    // Each control's extent: what its own widget draws, or for a bare container the union of what
    // its parts draw (a dial's half-ring pictures sit in squares that reach past its face).
    std::map<std::string, Rect> at;
    std::map<std::string, bool> own;
    for (const UiSystem::Widget& w : world::system<UiSystem>().drawOrder()) {
      const std::string control = controlOf(w.object->path());
      if (control.empty()) continue;
      bool draws = false;
      if (const Image* img = w.object->getComponent<Image>()) draws = img->isActiveAndEnabled() && img->color().a > 0.05f;
      if (const Text* t = w.object->getComponent<Text>()) draws = draws || (t->isActiveAndEnabled() && !t->text().empty());
      if (!draws || own[control]) continue;
      auto [it, fresh] = at.try_emplace(control, w.rect);
      if (w.object->name() == control) {
        it->second = w.rect;
        own[control] = true;
      } else if (!fresh) {
        const Vec2 lo(std::min(it->second.min.x, w.rect.min.x), std::min(it->second.min.y, w.rect.min.y));
        const Vec2 hi(std::max(it->second.max().x, w.rect.max().x), std::max(it->second.max().y, w.rect.max().y));
        it->second = Rect{lo, hi - lo};
      }
    }
    setScreenRect({{0, 0}, {kCanvasWidth, kCanvasHeight}});
      for (const char* needed : {"SpeedText", "HazardButton", "PauseButton", "ReverseButton", "Handbrake", steering == 1 ? "SteeringWheelBase" : "Arrows"})
      EXPECT_TRUE(at.count(needed)) << needed << " is not drawn";
    for (auto a = at.begin(); a != at.end(); ++a)
      for (auto b = std::next(a); b != at.end(); ++b)
        EXPECT_FALSE(overlaps(a->second, b->second)) << a->first << " and " << b->first << " lie over each other: (" << a->second.min.x << ", " << a->second.min.y
                                                          << ") " << a->second.size.x << "x" << a->second.size.y << " against (" << b->second.min.x
                                                          << ", " << b->second.min.y << ") " << b->second.size.x << "x" << b->second.size.y;
  }
}

}  // namespace
}  // namespace level_test
