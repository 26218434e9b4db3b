// Every driving control reads against the scene behind it in the brightest and the darkest
// looks (snow, desert sand, night): some part of the control (its face, its outline or its icon)
// stands out from what it covers by at least 3:1 in relative luminance, as a person needs to find
// it at a glance. Prints the figures per control and look.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "level/LevelManager.h"
#include "platform/app/camera.h"
#include "platform/audio/audio_listener.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/ui/image.h"
#include "render/render_fixture.h"
#include "scenes/game_registry.h"
#include "state/PrefKeys.h"

using namespace render_test;

namespace {

const char* const kControls[] = {"SteeringWheel", "LeftArrow", "RightArrow", "Accelerator", "Brake",          "Handbrake",     "ReverseButton", "HornButton",
                                 "PauseButton",   "CameraButton", "ViewButton",    "IndicatorLeft", "IndicatorRight", "HazardButton"};

double linear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(const Rgb& p) { return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b); }
double ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// A look's scene, and the steering method (1 the wheel, 2 the arrows).
class HudContrast : public WindowTest, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(HudContrast, EveryControlStandsOutFromTheSceneBehindIt) {
  const auto [scene, steering] = GetParam();
  engine::PlayerPrefs::SetInt(PrefKeys::Controll, steering);
  engine::PlayerPrefs::SetInt("Mode", 1);
  engine::PlayerPrefs::SetInt("LevelID", 0);
  engine::PlayerPrefs::SetInt("CarID", 0);
  registerGame(*eng);
  eng.start(scene);
  renderer->setSkipIdenticalFrames(false);
  steps(3);
  LevelManager* lm = LevelManager::StaticInstance.get();
  ASSERT_NE(lm, nullptr);
  lm->ControllAnimMenu();  // as when the intro flight ends
  steps(30);
  lm->startEngineButton();
  lm->SeatBeltButton();
  // The camera off its intro flight, behind and above the vehicle, as while driving.
  engine::GameObject* cam = engine::world::findWithTag("MainCamera");
  ASSERT_NE(cam, nullptr);
  for (const auto& c : cam->components())
    if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && !dynamic_cast<engine::Camera*>(b) && !dynamic_cast<engine::AudioListener*>(b))
      b->setEnabled(false);
  const engine::Transform& car = lm->PlayerSrObj->transform();
  const engine::Vec3 eye = car.position() + car.rotation() * engine::Vec3(0, 3.2f, -7.5f);
  cam->transform().setPosition(eye);
  cam->transform().setRotation(engine::math::lookRotation(car.position() + car.rotation() * engine::Vec3(0, 0.5f, 6) - eye));
  steps(2);
  const engine::RgbaImage with = frame();

  std::string table;
  for (const char* name : kControls) {
    engine::GameObject* control = nullptr;
    for (engine::GameObject* o : engine::world::allSceneObjects(false))
      if (o->name() == name && o->path().rfind("Canvas/Controller/", 0) == 0 && o->activeInHierarchy()) control = o;
    if (!control) {
      std::printf("%s not shown\n", name);
      continue;  // that assist is switched off, or the other steering method is in use
    }
    // Taken away for a frame, with the face it stands on (a "...Base" parent or a "...Face"
    // sibling): pictures are switched off, as the vehicle shows its wheel again every frame.
    std::vector<engine::Image*> pictures;
    auto collect = [&](engine::GameObject& o, auto&& self) -> void {
      if (auto* img = o.getComponent<engine::Image>()) pictures.push_back(img);
      for (engine::GameObject* c : o.children()) self(*c, self);
    };
    engine::GameObject* parent = control->transform().parent() ? &control->transform().parent()->gameObject() : nullptr;
    collect(parent && parent->name() == std::string(name) + "Base" ? *parent : *control, collect);
    if (parent)
      for (engine::GameObject* sibling : parent->children())
        if (sibling->name() == std::string(name) + "Face") collect(*sibling, collect);
    for (engine::Image* img : pictures) img->setEnabled(false);
    steps(1);
    const engine::RgbaImage without = frame();
    for (engine::Image* img : pictures) img->setEnabled(true);
    steps(1);
    // The control's own pixels: where the picture changes when it goes.
    const engine::Rect r = pixelRect(*control);
    std::vector<double> face, behind;
    for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(with.height, static_cast<int>(r.max().y)); ++y)
      for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(with.width, static_cast<int>(r.max().x)); ++x) {
        const Rgb a = pixel(with, x, y), b = pixel(without, x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24) continue;
        face.push_back(luminance(a));
        behind.push_back(luminance(b));
      }
    const double scene_ = percentile(behind, 0.5);
    // The part of the control farthest from the scene: its darkest or its lightest tenth.
    const double contrast = std::max(ratio(percentile(face, 0.1), scene_), ratio(percentile(face, 0.9), scene_));
    const double faceContrast = ratio(percentile(face, 0.5), scene_);
    char line[120];
    std::snprintf(line, sizeof line, "| %-14s | %5.2f | %5.2f |\n", name, contrast, faceContrast);
    table += line;
    EXPECT_GE(contrast, 3.0) << name << " in scene " << scene;
  }
  std::printf("scene %d, steering %d\n| control        | most distinct part | face (median) |\n%s", scene, steering, table.c_str());
}

// The brightest looks (snow, desert) and the darkest (night).
INSTANTIATE_TEST_SUITE_P(BrightAndDark, HudContrast, testing::Combine(testing::Values(2, 3, 6), testing::Values(1, 2)));

}  // namespace
