// The menu as a player sees it, drawn: the vehicle cards show pictures drawn from the vehicle
// models (every one its own, in colour, not a white pictogram), the home title reads over every
// vehicle on the turntable, and the turning vehicle redraws the scene a few times a second, not
// every frame.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "menu/GameManager.h"
#include "menu/ShowroomTurntable.h"
#include "platform/app/screen.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/portraits.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_library.h"
#include "render/render_fixture.h"
#include "scenes/game_registry.h"
#include "state/PrefKeys.h"

using namespace render_test;

namespace {

double linear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(const Rgb& p) { return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b); }

class MenuShowroom : public WindowTest {
 protected:
  // The menu with every vehicle owned, `chosen` on the turntable and the welcome card gone.
  void startMenu(int chosen) {
    for (const char* key : {"BusBuy", "TruckBuy", "Car3_Bought", "Car4_Bought", "Car5_Bought"})
      engine::PlayerPrefs::SetInt(key, 1);
    engine::PlayerPrefs::SetInt(PrefKeys::CarID, chosen);
    registerGame(*eng);
    eng.start(0);
    steps(2);
    if (engine::GameObject* splash = find("Canvas/StartPrompt/Splash")) splash->setActive(false);
    steps(60);
  }
  static engine::GameObject* find(const std::string& path) {
    for (engine::GameObject* r : engine::world::roots()) {
      const size_t slash = path.find('/');
      if (r->name() == path.substr(0, slash)) return r->findChild(path.substr(slash + 1));
    }
    return nullptr;
  }
  // The pixels of a widget's rect.
  std::vector<Rgb> pixelsOf(const engine::RgbaImage& img, engine::GameObject& widget) {
    const engine::Rect r = pixelRect(widget);
    std::vector<Rgb> out;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.min.y + r.size.y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.min.x + r.size.x); ++x)
        if (x >= 0 && y >= 0 && x < img.width && y < img.height) out.push_back(pixel(img, x, y));
    return out;
  }
};

// Each card's picture, on a card of one colour for all (the garage's cards have colours of their
// own), must be mostly neither the card nor white (a pictogram is white on the card), and no two
// may look alike: the SUV is not the sedan, the van is not the bus.
TEST_F(MenuShowroom, EveryVehicleCardShowsAColouredPictureOfItsOwnModel) {
  startMenu(0);
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i)
    EXPECT_TRUE(engine::portraitDrawn(*eng, "vehicle_portrait_" + std::to_string(i))) << "vehicle " << i;
  GameManager* gm = engine::world::findObjectOfType<GameManager>(true);
  ASSERT_NE(gm, nullptr);
  const engine::Color card{0.12f, 0.17f, 0.27f, 1};
  std::vector<std::vector<Rgb>> pictures;
  auto take = [&](const std::vector<std::string>& cards) {
    for (const std::string& path : cards) {
      engine::GameObject* c = find(path);
      ASSERT_NE(c, nullptr) << path;
      c->getComponent<engine::Image>()->setColor(card);
    }
    steps(60);
    const engine::RgbaImage img = frame();
    for (const std::string& path : cards) pictures.push_back(pixelsOf(img, *find(path + "/Icon")));
  };
  gm->HometoSelMenu();
  steps(40);
  take({"Canvas/VehicleSelection/Cards/Car", "Canvas/VehicleSelection/Cards/Bus", "Canvas/VehicleSelection/Cards/Truck"});
  gm->SeltoHomeMenu();
  steps(40);
  gm->GotoGarageMenu();
  steps(40);
  take({"Canvas/Garage/Card/Vehicle3", "Canvas/Garage/Card/Vehicle4", "Canvas/Garage/Card/Vehicle5"});
  ASSERT_EQ(pictures.size(), 6u);

  const Rgb cardPx{31, 43, 69};
  for (size_t i = 0; i < pictures.size(); ++i) {
    int coloured = 0;
    for (const Rgb& p : pictures[i]) {
      const bool nearCard = std::abs(p.r - cardPx.r) + std::abs(p.g - cardPx.g) + std::abs(p.b - cardPx.b) < 40;
      const bool nearWhite = p.r > 225 && p.g > 225 && p.b > 225;
      coloured += !nearCard && !nearWhite;
    }
    EXPECT_GT(coloured, static_cast<int>(pictures[i].size() / 5)) << "card " << i << " shows little but the card and white";
    for (size_t j = 0; j < i; ++j) {
      ASSERT_EQ(pictures[i].size(), pictures[j].size());
      double diff = 0;
      for (size_t k = 0; k < pictures[i].size(); ++k)
        diff += std::abs(pictures[i][k].r - pictures[j][k].r) + std::abs(pictures[i][k].g - pictures[j][k].g) +
                std::abs(pictures[i][k].b - pictures[j][k].b);
      EXPECT_GT(diff / static_cast<double>(pictures[i].size()), 12.0) << "cards " << j << " and " << i << " look alike";
    }
  }
}

// The title's lettering against what lies right behind it (its band, and whatever of the wall or
// the vehicle shows through), with each vehicle on the turntable: text needs 4.5:1.
class TitleOverVehicle : public MenuShowroom, public testing::WithParamInterface<int> {};

TEST_P(TitleOverVehicle, TheTitleReadsOverIt) {
  {
    const int v = GetParam();
    startMenu(v);
    renderer->setSkipIdenticalFrames(false);
    engine::GameObject* title = find("Canvas/Home/Title");
    ASSERT_NE(title, nullptr);
    // Still, so the two frames differ only by the lettering.
    engine::world::findObjectOfType<ShowroomTurntable>(true)->setEnabled(false);
    steps(2);
    const engine::RgbaImage with = frame();
    for (const char* name : {"Chinese", "English"}) title->findChild(name)->setActive(false);
    steps(2);
    const engine::RgbaImage without = frame();
    const std::vector<Rgb> a = pixelsOf(with, *title), b = pixelsOf(without, *title);
    ASSERT_EQ(a.size(), b.size());
    std::vector<double> letters, behind;
    for (size_t i = 0; i < a.size(); ++i) {
      const int d = std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
      (d > 90 ? letters : behind).push_back(d > 90 ? luminance(a[i]) : luminance(b[i]));
    }
    ASSERT_GT(letters.size(), 2000u) << "the title's lettering did not show";
    std::sort(letters.begin(), letters.end());
    std::sort(behind.begin(), behind.end());
    const double letter = letters[letters.size() / 2];
    const double back = behind[behind.size() * 9 / 10];  // the brightest tenth behind it
    const double ratio = (letter + 0.05) / (back + 0.05);
    std::printf("vehicle %d: title %.2f : 1\n", v, ratio);
    EXPECT_GE(ratio, 4.5);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, TitleOverVehicle, testing::Range(0, 6));

// The turn moves in steps: of a second's frames at 60 a second, most are the same picture as
// the one before and are not drawn. A dialog over the home page stops the turn altogether.
TEST_F(MenuShowroom, TheTurningVehicleRedrawsTheSceneAFewTimesASecond) {
  startMenu(0);
  ShowroomTurntable* turn = engine::world::findObjectOfType<ShowroomTurntable>(true);
  ASSERT_NE(turn, nullptr);
  ASSERT_TRUE(turn->turning());
  const float heading = turn->headingDeg();
  const uint64_t drawn = renderer->stats().frames;
  steps(60, 1.0f / 60);
  const uint64_t drawnInASecond = renderer->stats().frames - drawn;
  EXPECT_NEAR(turn->headingDeg() - heading, turn->degreesPerSecond, 1.0f);
  EXPECT_GE(drawnInASecond, 10u);
  EXPECT_LE(drawnInASecond, 20u);

  engine::world::findObjectOfType<GameManager>(true)->CashStoreShow();
  steps(60, 1.0f / 60);
  EXPECT_FALSE(turn->turning());
  const float still = turn->headingDeg();
  const uint64_t before = renderer->stats().frames;
  steps(60, 1.0f / 60);
  EXPECT_EQ(turn->headingDeg(), still);
  EXPECT_LE(renderer->stats().frames - before, 2u) << "a still menu draws nothing new";
}

// A window of a fixed size (a phone's shape tried on the desktop) stays so when the menu asks
// for 1280 x 720, as it does each time it opens; without it the request sizes the window.
class FixedWindow : public WindowTest {
 protected:
  engine::DesktopOptions windowOptions() override {
    engine::DesktopOptions opt = WindowTest::windowOptions();
    opt.width = 2340;
    opt.height = 1080;
    opt.fixedSize = fixed;
    return opt;
  }
  bool fixed = true;
};

TEST_F(FixedWindow, KeepsItsSizeWhenTheGameAsksForAnother) {
  engine::Screen::setResolution(1280, 720, false);
  steps(2);
  EXPECT_EQ(renderer->drawableWidth(), 2340);
  EXPECT_EQ(renderer->drawableHeight(), 1080);
  EXPECT_EQ(engine::Screen::width(), 2340);
}

}  // namespace
