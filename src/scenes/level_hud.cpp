#include "scenes/level_hud.h"

#include <string>

#include "gameui/ui_kit.h"
#include "localization/ChineseLocalization.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/render/panel_style.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"
#include "platform/vehicle/touch_drive_button.h"
#include "platform/vehicle/touch_steering_wheel.h"
#include "scenes/fuel_ui.h"

using namespace engine;
using namespace gameui;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};
constexpr Color kGreenButton{0.18f, 0.62f, 0.3f, 1};
constexpr Color kBlueButton{0.2f, 0.42f, 0.8f, 1};
constexpr Color kRedButton{0.78f, 0.22f, 0.2f, 1};
constexpr Color kGreyButton{0.3f, 0.33f, 0.4f, 1};
constexpr Color kHudBack{0, 0, 0, 0.45f};
constexpr Color kControlFace{0.06f, 0.08f, 0.12f, 0.72f};

// A HUD picture that never takes the pointer.
Image& hudImage(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& sprite,
                Color color) {
  Image& img = image(parent, name, place, size, sprite, color);
  img.setRaycastTarget(false);
  return img;
}

Text& hudLabel(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& text,
               int fontSize) {
  hudImage(parent, name + "Back", place, size, "pill", kHudBack);
  return label(parent, name, place, size, text, fontSize);
}

TouchDriveButton& pedal(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& sprite,
                        Color color, TouchDriveButton::Role role) {
  Image& img = image(parent, name, place, size, sprite, color);
  img.setPreserveAspect(true);
  TouchDriveButton& b = img.gameObject().addComponent<TouchDriveButton>();
  b.role = role;
  return b;
}

// What the HUD sections share: the engine, the canvas they hang from and the handles they fill.
struct HudBuild {
  Engine& e;
  GameObject& root;
  // A reference to the LevelHud that buildLevelHud returns, so handles written by one section are
  // visible to the next.
  LevelHud& h;
};

// The readouts: distance, gear, energy bar, stage, clock, collisions and the fuel gauge.
GameObject& buildReadouts(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject& hud = fill(root, "HUD");
  h.distance = &hudLabel(hud, "DistanceText", at(kTopLeft, {20, 16}), {220, 40}, "0 M", 24);
  h.gear = &hudLabel(hud, "GearText", at(kTopLeft, {20, 62}), {220, 40}, "1 Gear", 24);
  h.speed = &hudLabel(hud, "SpeedText", at(kTopLeft, {250, 62}), {150, 40}, "0 km/h", 24);
  GameObject& energy = widget(hud, "EnergyDisplay", at(kTopLeft, {20, 110}), {300, 46});
  h.energyDisplay = &energy;
  h.energyLabel = &label(energy, "EnergyText", at(kLeft, {0, 0}), {110, 40}, "ENERGY", 20);
  h.energyLabel->setAlignment(TextAnchor::MiddleLeft);
  hudImage(energy, "BarBack", at(kRight, {0, 0}), {184, 26}, "pill", {0, 0, 0, 0.6f});
  Image& bar = hudImage(energy, "BarFill", at(kRight, {-2, 0}), {180, 22}, "pill", {0, 1, 0, 1});
  bar.setType(ImageType::Filled);
  bar.setFillMethod(FillMethod::Horizontal);
  bar.setFillOrigin(0);
  h.energyBar = &bar;
  h.stage = &hudLabel(hud, "StageText", at(kTop, {0, 14}), {260, 40}, "", 26);
  h.clock = &hudLabel(hud, "ClockText", at(kTop, {0, 60}), {180, 44}, "00:00", 30);
  h.collisions = &hudLabel(hud, "CollisionText", at(kTopRight, {-20, 16}), {260, 40}, "Collision : 0", 22);
  // Why the vehicle standing in the bay is not parked yet, under the clock.
  GameObject& refusal = widget(hud, "ParkRefusal", at(kTop, {0, 112}), {520, 48});
  hudImage(refusal, "ParkRefusalBack", at(kCentre, {0, 0}), {520, 48}, "pill", {0.35f, 0.05f, 0.05f, 0.7f});
  h.parkRefusalText = &label(refusal, "ParkRefusalText", at(kCentre, {0, 0}), {500, 44}, "", 28);
  h.parkRefusal = &refusal;
  refusal.setActive(false);
  // The fuel gauge sits under the pause and camera buttons; it brings the fuel model with it.
  GameObject& gauge = buildFuelGauge(b.e, hud);
  if (auto* rt = gauge.getComponent<RectTransform>()) rt->place(kTopRight, {-20, 140}, {130, 130}, kTopRight);
  return hud;
}

// The driving controls: pause and camera buttons, steering wheel or arrows, pedals, gear and horn.
GameObject& buildDriveControls(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject& controls = fill(root, "Controller");
  h.controls = &controls;
  // The cockpit view's overlay, first so that every control draws over it: a bezel round each
  // mirror's picture (the view places each frame over its mirror and shows the overlay).
  GameObject& dash = fill(controls, "Dashboard");
  for (const char* name : {"RearMirrorFrame", "LeftMirrorFrame", "RightMirrorFrame"}) {
    GameObject& frame = widget(dash, name, at(kCentre, {0, 0}), {160, 90});
    constexpr float kBezel = 7;
    // Each bar lies outside one edge of the picture; the top and bottom ones span the corners.
    struct Bar {
      const char* name;
      Vec2 anchorMin, anchorMax, pivot, size;
    };
    const Bar bars[] = {{"Top", {0, 0}, {1, 0}, {0.5f, 1}, {2 * kBezel, kBezel}},
                        {"Bottom", {0, 1}, {1, 1}, {0.5f, 0}, {2 * kBezel, kBezel}},
                        {"Left", {0, 0}, {0, 1}, {1, 0.5f}, {kBezel, 0}},
                        {"Right", {1, 0}, {1, 1}, {0, 0.5f}, {kBezel, 0}}};
    for (const Bar& b : bars) {
      Image& bar = hudImage(frame, b.name, at(kCentre, {0, 0}), {1, 1}, "button", {0.09f, 0.09f, 0.1f, 1});
      RectTransform& rt = *bar.gameObject().getComponent<RectTransform>();
      rt.setAnchors(b.anchorMin, b.anchorMax);
      rt.setPivot(b.pivot);
      rt.setAnchoredPosition({0, 0});
      rt.setSizeDelta(b.size);
    }
  }
  dash.setActive(false);
  h.dashboard = &dash;
  h.pauseButton = &roundButton(controls, "PauseButton", at(kTopRight, {-20, 66}), 64, "pause");
  h.cameraButton = &roundButton(controls, "CameraButton", at(kTopRight, {-96, 66}), 64, "camera");

  // The wheel and the arrows stand on dark faces: a pale wheel alone vanishes on snow and sand.
  // The face stays still while the wheel turns on it; the two show and hide together.
  GameObject& wheelBase = widget(controls, "SteeringWheelBase", at(kBottomLeft, {40, -36}), {230, 230});
  hudImage(wheelBase, "Face", at(kCentre, {0, 0}), {222, 222}, "circle", kControlFace);
  Image& wheel = image(wheelBase, "SteeringWheel", at(kCentre, {0, 0}), {230, 230}, "steering_wheel",
                       {0.94f, 0.94f, 0.97f, 1});
  wheel.setPreserveAspect(true);
  wheel.gameObject().addComponent<TouchSteeringWheel>();
  h.steeringWheel = &wheelBase;
  GameObject& arrows = widget(controls, "Arrows", at(kBottomLeft, {30, -40}), {300, 130});
  h.arrows = &arrows;
  for (const char* side : {"LeftArrowFace", "RightArrowFace"})
    hudImage(arrows, side, at(side[0] == 'L' ? kLeft : kRight, {0, 0}), {130, 130}, "circle", kControlFace);
  pedal(arrows, "LeftArrow", at(kLeft, {0, 0}), {130, 130}, "triangle_left", {1, 1, 1, 0.95f},
        TouchDriveButton::Role::Left);
  pedal(arrows, "RightArrow", at(kRight, {0, 0}), {130, 130}, "triangle_right", {1, 1, 1, 0.95f},
        TouchDriveButton::Role::Right);

  pedal(controls, "Accelerator", at(kBottomRight, {-36, -36}), {120, 200}, "pedal", {0.85f, 0.95f, 0.85f, 0.95f},
        TouchDriveButton::Role::Accelerator);
  pedal(controls, "Brake", at(kBottomRight, {-172, -36}), {120, 160}, "pedal", {0.95f, 0.85f, 0.85f, 0.95f},
        TouchDriveButton::Role::Brake);
  // The handbrake as its warning lamp reads: a "P" in a ring, on a dark face.
  TouchDriveButton& handbrake = pedal(controls, "Handbrake", at(kBottomRight, {-310, -40}), {96, 96}, "circle", kControlFace,
                                      TouchDriveButton::Role::Handbrake);
  hudImage(handbrake.gameObject(), "Ring", at(kCentre, {0, 0}), {80, 80}, "ring", {1, 1, 1, 0.95f});
  label(handbrake.gameObject(), "Label", at(kCentre, {0, 0}), {80, 80}, "P", 40).setRaycastTarget(false);
  // The gear control: a face with the gear engaged, a big letter over its name (the reverse
  // button writes them), D and 前进 until reverse is put in.
  h.reverseButton = &raisedButton(controls, "ReverseButton", at(kBottomRight, {-40, -260}), {96, 96}, "", kControlFace);
  hudImage(h.reverseButton->gameObject(), "Frame", at(kCentre, {0, 0}), {88, 88}, "frame", {1, 1, 1, 0.9f});
  h.gearLetter = &label(h.reverseButton->gameObject(), "GearLetter", at(kTop, {0, 15}), {70, 42}, "D", 40, {0.45f, 1.0f, 0.5f, 1});
  h.gearLetter->setRaycastTarget(false);
  h.gearCaption = &label(h.reverseButton->gameObject(), "GearCaption", at(kBottom, {0, -18}), {70, 22},
                         ChineseLocalization::GearName(false), 16);
  h.gearCaption->setRaycastTarget(false);
  // The horn, with its name under it, so it never reads as a "back" button.
  h.hornButton = &roundButton(controls, "HornButton", at(kBottomRight, {-156, -260}), 80, "horn", kControlFace);
  hudImage(h.hornButton->gameObject(), "Ring", at(kCentre, {0, 0}), {74, 74}, "ring", {1, 1, 1, 0.9f});
  if (auto* icon = h.hornButton->gameObject().findChild("Icon"))
    icon->getComponent<RectTransform>()->place(kCentre, {0, 0}, {42, 42}, kCentre);
  label(h.hornButton->gameObject(), "Caption", at(kBottom, {0, 24}), {80, 22}, ChineseLocalization::HornName(), 16)
      .setRaycastTarget(false);
  return controls;
}

// The start-engine and seat-belt buttons with their pulsing hints, on the driving controls, side
// by side and clear of the handbrake.
GameObject& buildEngineButtons(HudBuild& b) {
  LevelHud& h = b.h;
  GameObject& controls = *h.controls;
  Button& start = raisedButton(controls, "StartEngineButton", at(kBottom, {0, -40}), {170, 170}, "START", kRedButton);
  start.gameObject().getComponent<Image>()->setSprite("circle");
  GameObject& startIcon = widget(start.gameObject(), "EngineIcon", at(kTop, {0, 16}), {64, 64});
  Image& startImg = startIcon.addComponent<Image>();
  startImg.setSprite(kEngineOffSprite);
  startImg.setRaycastTarget(false);
  // Icon above, label below, with a gap between them whatever the caption's language.
  start.gameObject().findChild("Text")->getComponent<RectTransform>()->place(kBottom, {0, -24}, {130, 40}, kBottom);
  start.gameObject().findChild("Text")->getComponent<Text>()->setFontSize(30);
  h.startEngine = &start;
  h.startEngineImage = &startImg;
  h.startEngineAnim = &pulse(start.gameObject());
  h.seatBelt = &roundButton(controls, "SeatBeltButton", at(kBottom, {165, -60}), 110, "seatbelt", kBlueButton);
  h.seatBeltAnim = &pulse(h.seatBelt->gameObject());

  Image& hint1 = hudImage(controls, "Help1", at(kBottom, {0, -250}), {80, 80}, "arrow_down", kGold);
  pulse(hint1.gameObject(), 1.25f, 0.8f);
  h.help1 = &hint1.gameObject();
  Image& hint2 = hudImage(controls, "Help2", at(kBottom, {165, -180}), {70, 70}, "arrow_down", kGold);
  pulse(hint2.gameObject(), 1.25f, 0.8f);
  h.help2 = &hint2.gameObject();
  return start.gameObject();
}

// The pause menu with its paint swatches.
GameObject& buildPausePanel(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject* card = nullptr;
  UiTween* anim = nullptr;
  GameObject& pause = modalPanel(root, "PausePanel", {540, 500}, &card, &anim);
  h.pausePanel = &pause;
  h.pauseAnim = anim;
  hudImage(*card, "PauseIcon", at(kTop, {0, 18}), {56, 56}, "pause", kGold);
  h.resume = &raisedButton(*card, "Resume", at(kTop, {0, 92}), {320, 64}, "CONTINUE", kGreenButton, "play");
  h.pauseRetry = &raisedButton(*card, "Retry", at(kTop, {0, 168}), {320, 64}, "RETRY", kBlueButton, "retry");
  h.pauseHome = &raisedButton(*card, "Home", at(kTop, {0, 244}), {320, 64}, "HOME", kGreyButton, "home");
  h.soundOptions = &raisedButton(*card, "Sound", at(kTop, {0, 320}), {320, 64}, "SOUND", kGreyButton, "sound_on");
  h.shareCode = &raisedButton(*card, "ShareCode", at(kTopRight, {-86, 40}), {150, 44}, "复制代码", kBlueButton);
  h.showMe = &raisedButton(*card, "ShowMe", at(kTopLeft, {76, 40}), {110, 44}, "示范", kBlueButton);
  // Paint swatches for the vehicle, named by their colour's number.
  GameObject& paints = widget(*card, "Paints", at(kBottom, {0, -24}), {14 * 34, 30});
  for (int i = 0; i < 14; ++i) {
    Button& swatch = raisedButton(paints, std::to_string(i), at(kLeft, {i * 34.0f, 0}), {30, 30}, "", kWhite);
    swatch.gameObject().getComponent<Image>()->setSprite("circle");
    h.paintButtons.emplace_back(&swatch);
  }
  pause.setActive(false);
  return pause;
}

// The sound and steering sub-panel of the pause menu.
GameObject& buildSoundPanel(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject* card = nullptr;
  UiTween* anim = nullptr;
  GameObject& sound = modalPanel(root, "SoundPanel", {560, 440}, &card, &anim);
  h.soundPanel = &sound;
  h.soundAnim = anim;
  label(*card, "Title", at(kTop, {0, 20}), {400, 50}, "SOUND", 34, kGold);
  hudImage(*card, "GameIcon", at(kTopLeft, {60, 96}), {56, 56}, "sound_on", kWhite);
  h.gameSoundOff = &roundButton(*card, "GameSoundOff", at(kTopLeft, {200, 92}), 64, "sound_off", kRedButton);
  h.gameSoundOn = &roundButton(*card, "GameSoundOn", at(kTopLeft, {300, 92}), 64, "sound_on", kGreenButton);
  hudImage(*card, "VehicleIcon", at(kTopLeft, {60, 180}), {56, 56}, "car", kWhite);
  h.vehicleSoundOff = &roundButton(*card, "VehicleSoundOff", at(kTopLeft, {200, 176}), 64, "sound_off", kRedButton);
  h.vehicleSoundOn = &roundButton(*card, "VehicleSoundOn", at(kTopLeft, {300, 176}), 64, "sound_on", kGreenButton);
  hudImage(*card, "SteeringIcon", at(kTopLeft, {60, 264}), {56, 56}, "steering_wheel", kWhite);
  h.steeringToggle = &roundButton(*card, "SteeringToggle", at(kTopLeft, {250, 260}), 64, "retry", kBlueButton);
  h.soundBack = &raisedButton(*card, "Back", at(kBottom, {0, -24}), {260, 60}, "BACK", kGreyButton, "chevron_left");
  sound.setActive(false);
  return sound;
}

// The star rows of the complete panel: three, two and one stars, and the empty row.
void buildStars(GameObject* card, LevelHud& h) {
  GameObject& starRow = widget(*card, "Stars", at(kTop, {0, 20}), {300, 90});
  for (int count : {3, 2, 1}) {
    GameObject& shown = fill(starRow, "Stars" + std::to_string(count));
    for (int i = 0; i < 3; ++i)
      hudImage(shown, "Star" + std::to_string(i), at(kLeft, {i * 100.0f + 5, 0}), {90, 90},
               i < count ? "star" : "star_empty", kGold);
    shown.setActive(false);
    h.stars.emplace_back(&shown);
  }
  GameObject& empty = fill(starRow, "StarsEmpty");
  for (int i = 0; i < 3; ++i)
    hudImage(empty, "Star" + std::to_string(i), at(kLeft, {i * 100.0f + 5, 0}), {90, 90}, "star_empty",
             {1, 1, 1, 0.4f});
  h.stars.emplace_back(&empty);
  // Right of the stars, in red: a hit costs a star, and the panel says so.
  Text& note = label(*card, "HitsNote", at(kTopRight, {-24, 44}), {190, 40}, "", 20, {1, 0.45f, 0.4f, 1});
  note.setAlignment(TextAnchor::MiddleRight);
  note.gameObject().setActive(false);
  h.hitsNote = &note;
}

// The result rows of the complete panel: distance (or time), damage (or time bonus), rewards, total.
// Money reads as everywhere else in the game: a coin, then the amount.
void buildResultRows(GameObject* card, LevelHud& h) {
  auto row = [&](int i, const char* caption, LevelHud::Ref<Text>* captionOut, LevelHud::Ref<Text>* valueOut, const char* value) {
    float y = 130 + i * 56.0f;
    Text& c = label(*card, std::string("Caption") + std::to_string(i), at(kTopLeft, {60, y}), {360, 48}, caption, 26);
    c.setAlignment(TextAnchor::MiddleLeft);
    if (captionOut) *captionOut = &c;
    if (!valueOut) return;
    const std::string name = std::string("Value") + std::to_string(i);
    if (i == 0) {  // the distance, not money
      Text& v = label(*card, name, at(kTopRight, {-60, y}), {260, 48}, value, 28, kGold);
      v.setAlignment(TextAnchor::MiddleRight);
      *valueOut = &v;
      return;
    }
    hudImage(*card, name + "Coin", at(kTopLeft, {380, y + 6}), {36, 36}, "coin", kGold);
    Text& v = label(*card, name, at(kTopLeft, {424, y}), {156, 48}, value, 28, kGold);
    v.setAlignment(TextAnchor::MiddleLeft);
    *valueOut = &v;
  };
  row(0, "TRAVEL DISTANCE", &h.travelDistanceCaption, &h.distanceValue, "0 M");
  Text& travelTime = label(*card, "CaptionTime", at(kTopLeft, {60, 130}), {360, 48}, "TRAVEL TIME", 26);
  travelTime.setAlignment(TextAnchor::MiddleLeft);
  travelTime.gameObject().setActive(false);
  h.travelTimeCaption = &travelTime;
  row(1, "DAMAGE COST", &h.damageCaption, &h.damageValue, "0");
  Text& timeBonus = label(*card, "CaptionBonus", at(kTopLeft, {60, 186}), {360, 48}, "TIME BONUS", 26);
  timeBonus.setAlignment(TextAnchor::MiddleLeft);
  timeBonus.gameObject().setActive(false);
  h.timeBonusCaption = &timeBonus;
  row(2, "REWARDS", nullptr, &h.rewardsValue, "0");
  row(3, "TOTAL BONUS", nullptr, &h.totalValue, "0");
}

// The level-complete panel: stars, the result rows, the bonus lines and its buttons.
GameObject& buildCompletePanel(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject* card = nullptr;
  UiTween* anim = nullptr;
  GameObject& complete = modalPanel(root, "CompletePanel", {760, 600}, &card, &anim);
  h.completePanel = &complete;
  h.completeAnim = anim;
  anim->autoPlay = true;
  buildStars(card, h);

  buildResultRows(card, h);
  GameObject& bonus = widget(*card, "BonusLines", at(kTop, {0, 370}), {640, 50});
  const char* icons[] = {"star", "clock", "trophy", "coin"};
  for (int i = 0; i < 4; ++i) {
    hudImage(bonus, std::string("BonusIcon") + std::to_string(i), at(kLeft, {i * 160.0f, 0}), {40, 40}, icons[i],
             kGold);
    // Each line's amount is money: its own coin, then the number.
    hudImage(bonus, std::string("BonusCoin") + std::to_string(i), at(kLeft, {i * 160.0f + 46, 0}), {26, 26}, "coin",
             kGold);
    Text& t =
        label(bonus, std::string("Bonus") + std::to_string(i), at(kLeft, {i * 160.0f + 76, 0}), {80, 40}, "0", 22);
    t.setAlignment(TextAnchor::MiddleLeft);
    h.bonusLines.emplace_back(&t);
  }
  h.completeHome = &raisedButton(*card, "Home", at(kBottom, {-230, -30}), {200, 70}, "HOME", kGreyButton, "home");
  h.completeRetry = &raisedButton(*card, "Retry", at(kBottom, {0, -30}), {200, 70}, "RETRY", kBlueButton, "retry");
  h.next = &raisedButton(*card, "Next", at(kBottom, {230, -30}), {200, 70}, "CONTINUE", kGreenButton, "next");
  complete.setActive(false);
  return complete;
}

// The level-failed panel with the rewarded continue and skip.
GameObject& buildFailedPanel(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject* card = nullptr;
  UiTween* anim = nullptr;
  GameObject& failed = modalPanel(root, "FailedPanel", {640, 460}, &card, &anim);
  h.failedPanel = &failed;
  anim->autoPlay = true;
  hudImage(*card, "FailedIcon", at(kTop, {0, 18}), {90, 90}, "close", {0.95f, 0.3f, 0.25f, 1});
  // Why the level was lost; each way of losing it writes its cause here as it opens the panel.
  label(*card, "FailReason", at(kTop, {0, 112}), {560, 44}, "", 32);
  h.rewardedContinue =
      &raisedButton(*card, "Continue", at(kTop, {-150, 170}), {260, 70}, "CONTINUE", kGreenButton, "video");
  h.rewardedSkip = &raisedButton(*card, "Skip", at(kTop, {150, 170}), {260, 70}, "SKIP", kBlueButton, "video");
  h.failedRetry = &raisedButton(*card, "Retry", at(kBottom, {-150, -36}), {260, 70}, "RETRY", kBlueButton, "retry");
  h.failedHome = &raisedButton(*card, "Home", at(kBottom, {150, -36}), {260, 70}, "HOME", kGreyButton, "home");
  failed.setActive(false);
  return failed;
}

// The loading indicator over everything.
GameObject& buildLoading(HudBuild& b) {
  GameObject& root = b.root;
  LevelHud& h = b.h;
  GameObject& loading = fill(root, "Loading");
  loading.addComponent<Image>().setColor({0.02f, 0.03f, 0.06f, 0.92f});
  label(loading, "Text", at(kCentre, {0, 0}), {500, 80}, "Loading...", 40);
  loading.setActive(false);
  h.loading = &loading;
  return loading;
}

}  // namespace

LevelHud buildLevelHud(Engine& e) {
  LevelHud h;
  GameObject& root = canvas(e, "Canvas");
  h.canvas = &root;
  // The builders fill h through this reference, and their returned objects are not needed here.
  HudBuild b{e, root, h};
  buildReadouts(b);
  buildDriveControls(b);
  buildEngineButtons(b);
  buildPausePanel(b);
  buildSoundPanel(b);
  buildCompletePanel(b);
  buildFailedPanel(b);
  // Made last so that it lies over the HUD and all the panels.
  buildLoading(b);
  return h;
}
