#include "assists/LevelAssists.h"

#include <string>

#include "assists/AssistSettings.h"
#include "assists/CollisionRumble.h"
#include "assists/DrivingKeys.h"
#include "assists/GoalArrow.h"
#include "assists/GuideLines.h"
#include "assists/KeyBindings.h"
#include "assists/ParkingSensors.h"
#include "assists/PrecisionScore.h"
#include "assists/ReplayRecorder.h"
#include "assists/BestRun.h"
#include "assists/CoachingPanel.h"
#include "assists/GhostCar.h"
#include "assists/PathAssist.h"
#include "assists/SolverDemo.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"
#include "assists/TurnSignals.h"
#include "assists/ViewCycler.h"
#include "gameui/ui_kit.h"
#include "level/ReverseGearSR.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

using namespace engine;
using namespace gameui;

namespace {

constexpr Color kBlueButton{0.2f, 0.42f, 0.8f, 1};
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};

Image& hudPicture(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& sprite,
                  Color colour) {
  Image& img = image(parent, name, place, size, sprite, colour);
  img.setRaycastTarget(false);
  img.setPreserveAspect(true);
  return img;
}

// The card of a modal panel: the parent of one of its buttons.
GameObject* cardOf(const Handle<Button>& b) {
  if (!b) return nullptr;
  Transform* p = b->gameObject().transform().parent();
  return p ? &p->gameObject() : nullptr;
}

void buildSensorHud(GameObject& hud, ParkingSensors& sensors) {
  GameObject& box = widget(hud, "ParkingSensorsHud", at(kTopLeft, {20, 164}), {150, 224});
  hudPicture(box, "Back", at(kCentre, {0, 0}), {150, 224}, "rounded", {0, 0, 0, 0.35f});
  hudPicture(box, "VehicleIcon", at(kCentre, {0, 0}), {34, 62}, "rounded", {0.92f, 0.92f, 0.96f, 1});
  // Three parallel bands on each side, the near one closest to the icon.
  const float offsets[3] = {-40, -27, -14};  // far, middle, near
  for (int i = 0; i < 3; ++i) {
    sensors.frontArcs[static_cast<size_t>(i)] = &hudPicture(
        box, "FrontArc" + std::to_string(i), at(kCentre, {0, offsets[i]}), {96, 96}, "sensor_arc", {1, 1, 1, 0.18f});
    sensors.rearArcs[static_cast<size_t>(i)] =
        &hudPicture(box, "RearArc" + std::to_string(i), at(kCentre, {0, -offsets[i]}), {96, 96}, "sensor_arc_rear",
                    {1, 1, 1, 0.18f});
  }
  sensors.frontLabel = &label(box, "FrontDistance", at(kTop, {0, 2}), {140, 24}, "", 18);
  sensors.rearLabel = &label(box, "RearDistance", at(kBottom, {0, -2}), {140, 24}, "", 18);
  sensors.hudRoot = &box;
}

}  // namespace

void registerAssistTypes() {
  registerType<ParkingSensors>();
  registerType<GuideLines>();
  registerType<ViewCycler>();
  registerType<GoalArrow>();
  registerType<PrecisionScore>();
  registerType<ReplayRecorder>();
  registerType<ReplayPlayer>();
  registerType<GhostCar>();
  registerType<PathAssist>();
  registerType<SolverDemo>();
  registerType<CoachingHits>();
  registerType<CoachingPanel>();
  registerType<TurnSignals>();
  registerType<DrivingKeys>();
  registerType<CollisionRumble>();
}

void installLevelAssists(Engine& e, const AssistsHud& hud, GameObject& mainCamera,
                         const std::vector<Handle<GameObject>>& vehicles) {
  const bool replay = ReplayPlayer::pending().has_value();
  GameObject* canvas = hud.canvas.get();
  GameObject* hudRoot = canvas ? canvas->findChild("HUD") : nullptr;
  GameObject* controls = hud.controls.get();
  if (!canvas || !hudRoot || !controls) return;

  // ---- the vehicles: keys, steering feel, signals, rumble ---------------------------------------
  const KeyBindings& keys = KeyBindings::current();
  for (const auto& h : vehicles) {
    GameObject* car = h.get();
    if (!car) continue;
    if (auto* v = car->getComponent<VehicleController>()) {
      keys.applyTo(*v);
      v->keySteerRatePerS = AssistSettings::steerSensitivity();
      v->keySteerReturnPerS = AssistSettings::steerReturn();
    }
    car->addComponent<TurnSignals>();
    car->addComponent<CollisionRumble>();
  }

  GameObject& assists = world::createObject(e, "Assists");

  // ---- parking sensors and guide lines ---------------------------------------------------------
  ParkingSensors& sensors = assists.addComponent<ParkingSensors>();
  AudioSource& beep = assists.addComponent<AudioSource>();
  beep.setVolume(0.55f);
  sensors.beepSource = &beep;
  buildSensorHud(*hudRoot, sensors);
  assists.addComponent<GuideLines>();

  // ---- goal arrow ------------------------------------------------------------------------------
  GoalArrow& arrow = assists.addComponent<GoalArrow>();
  arrow.mainCamera = &mainCamera;
  GameObject& arrowBox = widget(*hudRoot, "GoalGuide", at(kCentre, {0, 0}), {1, 1});
  arrow.arrow = &hudPicture(arrowBox, "GoalArrow", at(kCentre, {0, 0}), GoalArrow::kArrowSize, "arrow_right", kGold).gameObject();
  arrow.distanceLabel = &label(arrowBox, "GoalDistance", at(kCentre, {0, 0}), GoalArrow::kLabelSize, "", 24, kGold);

  // ---- views -----------------------------------------------------------------------------------
  ViewCycler& views = assists.addComponent<ViewCycler>();
  views.mainCamera = &mainCamera;
  views.dashboard = hud.dashboard;
  const bool moreViews = AssistSettings::on(AssistSettings::Switch::Views);
  if (moreViews)
    bindClick(roundButton(*controls, "ViewButton", at(kTopRight, {-172, 66}), 64, "car"), views, "NextView");

  // ---- keys, horn, indicators ------------------------------------------------------------------
  DrivingKeys& driving = assists.addComponent<DrivingKeys>();
  if (moreViews) driving.views = &views;
  if (hud.reverseButton) driving.reverseButton = hud.reverseButton->gameObject().getComponent<ReverseGearSR>();
  if (AssistSettings::on(AssistSettings::Switch::Signals)) {
    Button& left = roundButton(*controls, "IndicatorLeft", at(kTop, {-210, 40}), 56, "triangle_left");
    // The hazard switch on the right of the signals: on the left it lay over the speed readout.
    Button& hazard = roundButton(*controls, "HazardButton", at(kTop, {280, 40}), 56, "hazard");
    Button& right = roundButton(*controls, "IndicatorRight", at(kTop, {210, 40}), 56, "triangle_right");
    driving.leftButton = left.gameObject().getComponent<Image>();
    driving.rightButton = right.gameObject().getComponent<Image>();
    driving.hazardButton = hazard.gameObject().getComponent<Image>();
    auto toggle = [&e](void (TurnSignals::*op)()) {
      return [&e, op] {
        if (auto* v = world::findObjectOfType<VehicleController>())
          if (auto* s = v->gameObject().getComponent<TurnSignals>()) (s->*op)();
      };
    };
    left.onClick.addListener(toggle(&TurnSignals::ToggleLeft));
    right.onClick.addListener(toggle(&TurnSignals::ToggleRight));
    hazard.onClick.addListener(toggle(&TurnSignals::ToggleHazard));
  }

  // ---- precision score ---------------------------------------------------------------------------
  PrecisionScore& precision = assists.addComponent<PrecisionScore>();
  precision.completePanel = hud.completePanel;
  precision.keepBest = !replay;
  if (GameObject* card = cardOf(hud.completeRetry)) {
    Text& line = label(*card, "PrecisionLine", at(kTop, {-90, 418}), {520, 36}, "", 22, kGold);
    precision.line = &line;
  }

  // ---- the solver's way in, on the ground (first band) -----------------------------------------------
  if (!replay) assists.addComponent<PathAssist>();

  // ---- the best run as a ghost ---------------------------------------------------------------------
  // Not in a replay, nor in a level from a code (whose level index stands for another layout).
  if (!replay && AssistSettings::on(AssistSettings::Switch::Ghost) && !PlayerPrefs::InScratch()) {
    const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
    if (mode == 1 || mode == 2) {
      const int level = PlayerPrefs::GetInt(mode == 1 ? PrefKeys::LevelID : PrefKeys::LevelIDTIME);
      if (auto best = BestRun::load(mode, level, PlayerPrefs::GetInt(PrefKeys::CarID)); best && !best->track.empty()) {
        GhostCar& ghost = assists.addComponent<GhostCar>();
        ghost.run = std::move(*best);
        ghost.vehicles = vehicles;
      }
    }
  }

  // ---- 示范: the solver drives, in a bar of replay controls ------------------------------------------
  // A level scene that is not the demonstration (retry or next from the demonstration's panel) is
  // the player's own run again: the demonstration's scratch session ends here, so that run saves.
  if (!replay && !SolverDemo::pending()) SolverDemo::end(true);
  if (!replay && SolverDemo::pending()) {
    controls->setActive(false);
    SolverDemo& demo = assists.addComponent<SolverDemo>();
    GameObject& bar = widget(*canvas, "DemoBar", at(kBottom, {0, -24}), {700, 70});
    hudPicture(bar, "Back", at(kCentre, {0, 0}), {700, 70}, "pill", {0, 0, 0, 0.55f});
    label(bar, "Status", at(kLeft, {20, 0}), {200, 50}, "示范：自动驾驶", 22);
    const char* speeds[3] = {"1×", "2×", "4×"};
    const char* handlers[3] = {"SetSpeed1", "SetSpeed2", "SetSpeed4"};
    for (int i = 0; i < 3; ++i)
      bindClick(raisedButton(bar, std::string("Speed") + std::to_string(1 << i), at(kLeft, {240.0f + i * 76, 0}), {68, 50}, speeds[i],
                             kBlueButton),
                demo, handlers[i]);
    if (moreViews) bindClick(roundButton(bar, "ViewButton", at(kLeft, {480, 0}), 52, "car"), views, "NextView");
    bindClick(roundButton(bar, "Exit", at(kLeft, {624, 0}), 52, "home"), demo, "ExitDemo");
    return;
  }

  // ---- replay ------------------------------------------------------------------------------------
  if (!replay) {
    ReplayRecorder& recorder = assists.addComponent<ReplayRecorder>();
    recorder.completePanel = hud.completePanel;
    recorder.failedPanel = hud.failedPanel;
    // Coaching after the run: the largest mistake against the solver's plan.
    for (const auto& h : vehicles)
      if (GameObject* car = h.get()) car->addComponent<CoachingHits>();
    CoachingPanel& coach = assists.addComponent<CoachingPanel>();
    coach.completePanel = hud.completePanel;
    coach.failedPanel = hud.failedPanel;
    coach.recorder = &recorder;
    if (GameObject* card = cardOf(hud.completeRetry)) {
      // Two sentences under the score, above the card's buttons: a long one wraps to a second line
      // that must still end before the buttons' top edge.
      Text& line = label(*card, "CoachingLine", at(kTop, {0, 458}), {720, 42}, "", 16, kGold);
      line.gameObject().setActive(false);
      coach.completeLine = &line;
    }
    if (GameObject* card = cardOf(hud.failedRetry)) {
      // Between the rewarded buttons and the replay button, with room for a second line.
      Text& line = label(*card, "CoachingLine", at(kTop, {0, 241}), {600, 42}, "", 16, kGold);
      line.gameObject().setActive(false);
      coach.failedLine = &line;
    }
    if (AssistSettings::on(AssistSettings::Switch::Replay)) {
      auto startReplay = [] { ReplayPlayer::startLastReplay(); };
      if (GameObject* card = cardOf(hud.completeRetry)) {
        Button& b = raisedButton(*card, "ReplayButton", at(kTop, {250, 414}), {160, 42}, "回放", kBlueButton, "play");
        b.onClick.addListener(startReplay);
      }
      if (GameObject* card = cardOf(hud.failedRetry)) {
        Button& b = raisedButton(*card, "ReplayButton", at(kBottom, {0, -120}), {200, 56}, "回放", kBlueButton, "play");
        b.onClick.addListener(startReplay);
      }
    }
    // 示范 on the failed panel: the solver shows the way.
    if (GameObject* card = cardOf(hud.failedRetry)) {
      Button& b = raisedButton(*card, "ShowMe", at(kTopRight, {-80, 40}), {130, 44}, "示范", kBlueButton);
      b.onClick.addListener([] { SolverDemo::start(); });
    }
    return;
  }

  // A replay: the player in place of the driver, and a bar of its own.
  controls->setActive(false);
  ReplayPlayer& player = assists.addComponent<ReplayPlayer>();
  // Widgets on the bar are placed by their left edge (the anchor is the pivot).
  GameObject& bar = widget(*canvas, "ReplayBar", at(kBottom, {0, -24}), {860, 70});
  hudPicture(bar, "Back", at(kCentre, {0, 0}), {860, 70}, "pill", {0, 0, 0, 0.55f});
  player.statusLabel = &label(bar, "Status", at(kLeft, {20, 0}), {370, 50}, "回放", 22);
  const char* speeds[3] = {"1×", "2×", "4×"};
  const char* handlers[3] = {"SetSpeed1", "SetSpeed2", "SetSpeed4"};
  for (int i = 0; i < 3; ++i)
    bindClick(raisedButton(bar, std::string("Speed") + std::to_string(1 << i), at(kLeft, {400.0f + i * 76, 0}),
                           {68, 50}, speeds[i], kBlueButton),
              player, handlers[i]);
  if (moreViews) bindClick(roundButton(bar, "ViewButton", at(kLeft, {640, 0}), 52, "car"), views, "NextView");
  bindClick(roundButton(bar, "Again", at(kLeft, {712, 0}), 52, "retry"), player, "ReplayAgain");
  bindClick(roundButton(bar, "Exit", at(kLeft, {784, 0}), 52, "home"), player, "ExitReplay");
}
