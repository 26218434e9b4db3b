#include "scenes/level_scenes.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "assists/LevelAssists.h"
#include "assists/SolverDemo.h"
#include "autodrive/CustomLevelCheck.h"
#include "assists/ViewCycler.h"
#include "economy/FuelSysMediator.h"
#include "economy/RewardedAdPanel.h"
#include "gameui/ui_kit.h"
#include "level/CameraLerpSR.h"
#include "level/ChangeCamView.h"
#include "level/ChangeMaterials.h"
#include "level/CollisionItem.h"
#include "level/CustomLevelRun.h"
#include "platform/input/clipboard.h"
#include "scenes/level_code.h"
#include "level/EnergyBarSR.h"
#include "level/HillStart.h"
#include "level/LevelCrashed.h"
#include "level/LevelHint.h"
#include "level/LevelManager.h"
#include "level/LoadLev.h"
#include "level/PaintMaterial.h"
#include "level/ParkingBay.h"
#include "level/ParkingDestination.h"
#include "level/ReverseGearSR.h"
#include "level/SoundController.h"
#include "level/StonesSR.h"
#include "platform/app/camera.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"
#include "level/TrafficCar.h"
#include "scenes/level_content.h"
#include "scenes/level_hud.h"
#include "scenes/level_look.h"
#include "scenes/vehicle_models.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

using namespace engine;
using level_look::Surface;
using level_look::Theme;

namespace {

constexpr Vec2 kFreeGoalSizeM{3.4f, 6.0f};
constexpr float kBayTriggerHeightM = 2.0f;
constexpr float kWallCrashKmh = 10.0f;
constexpr float kGrassDropMetres = 0.04f;  // see buildWorld

const AudioClip* clip(const char* name, float fallbackSeconds) {
  // The desktop audio backend registers its synthesised clips by these names; headless the
  // clip is a name and a length.
  if (const AudioClip* c = AudioClip::find(name)) return c;
  return &AudioClip::registerClip(name, fallbackSeconds);
}

void place(GameObject& o, const GroundPlacement& p, float height = 0) {
  o.transform().setPosition(p.world(height));
  o.transform().setEulerAngles({0, p.yawDeg, 0});
}

GameObject& box(Engine& e, const std::string& name, GameObject* parent, Vec3 size, bool trigger) {
  GameObject& o = world::createObject(e, name, parent);
  BoxCollider& c = o.addComponent<BoxCollider>();
  c.setSize(size);
  c.setCenter({0, size.y * 0.5f, 0});
  c.setTrigger(trigger);
  return o;
}

GameObject& obstacle(Engine& e, GameObject& parent, const ObstacleSpec& entry, const Theme& theme) {
  const Vec3 size = entry.size();
  std::string name = obstacleKindName(entry.kind);
  name[0] = static_cast<char>(std::toupper(name[0]));
  GameObject& o = box(e, name, &parent, size, false);
  place(o, entry.place, entry.baseM);
  // A cone is a light loose body that topples and slides when hit; the rest stand fast.
  if (entry.kind == ObstacleKind::Cone) {
    Rigidbody& body = o.addComponent<Rigidbody>();
    body.setMass(kConeMassKg);
    body.setDrag(0.4f);
    body.setAngularDrag(0.8f);
    body.setCenterOfMass({0, size.y * 0.3f, 0});
  }
  CollisionItem& item = o.addComponent<CollisionItem>();
  // A garage's end wall or a dock: driven into faster than a parking speed, the vehicle has crashed.
  if (entry.endWall) item.crashAboveKmh = kWallCrashKmh;
  level_look::obstacleLook(o, entry.kind, size, theme);
  return o;
}

// A car driving its loop round the lot: a kinematic body that pushes and is never pushed, and
// a hit with it counts as one with any obstacle.
GameObject& trafficCar(Engine& e, GameObject& parent, const TrafficRoute& route, int index, const Theme& theme) {
  GameObject& o = box(e, "Traffic" + std::to_string(index), &parent, route.sizeM, false);
  o.addComponent<Rigidbody>().setKinematic(true);
  o.addComponent<CollisionItem>();
  TrafficCar& car = o.addComponent<TrafficCar>();
  car.route = route.points;
  car.speedKmh = route.speedKmh;
  car.widthM = route.sizeM.x;
  car.lengthM = route.sizeM.z;
  car.placeAt(route.startM);
  level_look::obstacleLook(o, ObstacleKind::ParkedCar, route.sizeM, theme);
  return o;
}

GameObject& track(Engine& e, const std::string& name, const std::vector<GroundSlab>& slabs, int vehicleIndex, const Theme& theme) {
  GameObject& t = world::createObject(e, name);
  for (size_t i = 0; i < slabs.size(); ++i) {
    GameObject& road = world::createObject(e, "Road" + std::to_string(i), &t);
    place(road, slabs[i].place);
    level_look::addMesh(road, MeshShape::box({slabs[i].sizeM.x, 0.02f, slabs[i].sizeM.y}), level_look::material(Surface::Road, theme),
                        {0, 0.01f + 0.001f * static_cast<float>(i), 0});
    level_look::roadLook(e, road, slabs, i, vehicleIndex, theme);
  }
  level_look::turningHeadLook(t, slabs, theme);
  return t;
}

// A point looking along a heading, `pitchDeg` down.
GameObject& viewPoint(Engine& e, const std::string& name, GameObject& parent, Vec3 position, float pitchDeg, float yawDeg) {
  GameObject& p = world::createObject(e, name, &parent);
  p.transform().setPosition(position);
  p.transform().setEulerAngles({pitchDeg, yawDeg, 0});
  return p;
}

float headingDeg(Vec2 from, Vec2 to) {
  Vec2 d = to - from;
  if (glm::length(d) < 1e-4f) return 0;
  return math::normalizeDegrees(glm::degrees(std::atan2(d.x, d.y)));
}

void wireGoal(ParkingDestination& goal, const LevelHud& hud, GameObject& finished) {
  goal.Controller = hud.controls;
  goal.CollistionCountText = hud.collisions;
  goal.FailedMenu = hud.failedPanel;
  goal.LevComptMenu = hud.completePanel;
  goal.levcp = hud.bonusLines;
  goal.stars = hud.stars;
  goal.hitsNote = hud.hitsNote;
  goal.distTravelTxt = hud.distanceValue;
  goal.damageTxt = hud.damageValue;
  goal.rewardsTxt = hud.rewardsValue;
  goal.totalBonusTxt = hud.totalValue;
  goal.TravellTimeMsg = hud.travelTimeCaption;
  goal.distancetextMsg = hud.travelDistanceCaption;
  // A run that pays nothing shows no damage cost or time bonus (hideMoneyOnTheCompletePanel):
  // the goal is not given their captions to show.
  if (!CustomLevelRun::active() && !SolverDemo::pending()) {
    goal.TimeBonusMsg = hud.timeBonusCaption;
    goal.damagetextMsg = hud.damageCaption;
  }
  goal.finishedObj = &finished;
  goal.slowDownFillImg = hud.energyBar;
  goal._text = hud.clock;
}

GameObject& goalObject(Engine& e, const std::string& name, GameObject* parent, const GroundPlacement& at, Vec2 sizeM,
                       const Theme& theme, level_look::BayEntry entry = level_look::BayEntry::Either, bool mouthAhead = false,
                       float heightM = 0) {
  GameObject& g = box(e, name, parent, {sizeM.x, kBayTriggerHeightM, sizeM.y}, true);
  place(g, at, heightM);
  g.setTag("Manager");
  level_look::bayLook(e, g, sizeM, theme, entry, mouthAhead);
  return g;
}

// The complete panel's money (the damage cost, the reward and its total, the bonus lines) gives
// way to a line that says the run pays nothing and leaves the career as it was.
void hideMoneyOnTheCompletePanel(const LevelHud& hud) {
  GameObject* panel = hud.completePanel.get();
  GameObject* card = panel ? panel->findChild("Card") : nullptr;
  if (!card) return;
  for (const char* name : {"Caption1", "Caption2", "Caption3", "Value1", "Value1Coin", "Value2", "Value2Coin", "Value3",
                           "Value3Coin", "BonusLines"})
    if (GameObject* o = card->findChild(name)) o->setActive(false);
  gameui::label(*card, "NoRewards", gameui::at(gameui::kTop, {0, 206}), {640, 48}, "不发奖励，也不计入生涯进度", 26);
}

// The level's title and hint over the controls, until the engine is started. The card stays
// between the energy bar and the sensor panel on the left and the fuel gauge on the right: wide
// enough for the longest hint, no wider.
void levelHint(GameObject& controls, const LevelContent& content) {
  GameObject& panel = gameui::widget(controls, "LevelHint", gameui::centredAt({640, 170}), {600, 124});
  gameui::addImage(panel, "pill", {0, 0, 0, 0.55f}).setRaycastTarget(false);
  LevelHint& hint = panel.addComponent<LevelHint>();
  hint.titleText = &gameui::label(panel, "Title", gameui::centredAt({300, 38}), {560, 52}, "", 34);
  hint.hintText = &gameui::label(panel, "Hint", gameui::centredAt({300, 88}), {560, 44}, "", 24);
  for (const LevelLayout& l : content.levels) {
    hint.titles.push_back(l.title);
    hint.hints.push_back(l.hint);
  }
}

// The paint colours of the fourteen swatches.
std::vector<Color> paintColours() {
  return {{0.95f, 0.45f, 0.05f, 1}, {0.8f, 0.1f, 0.1f, 1},  {0.95f, 0.8f, 0.1f, 1},  {0.15f, 0.4f, 0.8f, 1},
          {0.2f, 0.55f, 0.3f, 1},   {0.9f, 0.9f, 0.92f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.55f, 0.2f, 0.7f, 1},
          {0.1f, 0.7f, 0.75f, 1},   {0.95f, 0.5f, 0.65f, 1}, {0.5f, 0.52f, 0.55f, 1}, {0.45f, 0.3f, 0.15f, 1},
          {0.6f, 0.85f, 0.2f, 1},   {0.05f, 0.15f, 0.4f, 1}};
}

// Binds a rewarded-panel button when the panel answers the handlers (the economy work adds
// them); until then the button is shown but does nothing.
void bindRewarded(Button& b, RewardedAdPanel& panel, int rewardIndex) {
  const TypeInfo& type = panel.typeInfo();
  if (!type.findHandler("buttonIndexShow") || !type.findHandler("ShowRewardedAd")) return;
  bindClick(b, panel, "buttonIndexShow", rewardIndex);
  bindClick(b, panel, "ShowRewardedAd");
}

// What the level sections share: the level content, the vehicle laid out for, the band's look,
// the level controller they fill and the HUD they wire.
struct LevelBuild {
  Engine& e;
  const LevelContent& content;
  int driven;
  Theme theme;
  LevelManager& lm;
  LevelHud hud;
};

// The two road layouts; the second and its obstacles start hidden.
struct LevelWorld {
  GameObject& track1;
  GameObject& track2;
  GameObject& obstacles;
};

// What the levels leave for the cameras, the free-driving goal and the complete panel.
struct LevelMarkers {
  GameObject& finished;
  std::vector<Handle<ParkingDestination>> goals;
  std::vector<Handle<GameObject>> playerCamPos, parkCamPos;
};

// The effects source and the sounds the buttons and the level play.
SoundController& buildSounds(Engine& e) {
  GameObject& soundObject = world::createObject(e, "SoundController");
  AudioSource& effects = soundObject.addComponent<AudioSource>();
  SoundController& sounds = soundObject.addComponent<SoundController>();
  sounds.BtnSound = clip("click", 0.12f);
  sounds.BackSound = clip("back", 0.18f);
  sounds.EngineSound = clip("engine_start", 1.2f);
  sounds.LevComptSound = clip("level_complete", 2.0f);
  sounds.HornSound = clip("horn", 0.6f);
  sounds.audioSources = {&effects};
  return sounds;
}

// Light, ground, the buildings around the grounds and the two road layouts.
LevelWorld buildWorld(LevelBuild& build) {
  Engine& e = build.e;
  const LevelContent& content = build.content;
  const Theme& theme = build.theme;
  const int driven = build.driven;
  level_look::addLighting(e, theme);

  GameObject& ground = world::createObject(e, "Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider>().setSize({2000, 1, 2000});
  // The grass is drawn a few centimetres under the ground's true height, so the roads and lots
  // lying a centimetre or two above it win the depth test even where a renderer's depth is
  // coarse across so wide a plane (a browser drawing in software lost them to the grass).
  level_look::addMesh(ground, MeshShape::plane(1400, 1400), level_look::material(Surface::Ground, theme), {0, 0.5f - kGrassDropMetres, 0});

  // Buildings around the grounds: scenery, and walls to drive into.
  GameObject& town = world::createObject(e, "Buildings");
  for (int i = 0; i < 16; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const Vec3 size{14, 8.0f + static_cast<float>((i * 7) % 5) * 3, 18};
    GameObject& b = box(e, "Building" + std::to_string(i), &town, size, false);
    b.transform().setPosition({side * 78, 0, -20 + (i / 2) * 30.0f});
    level_look::buildingLook(e, b, size, i, theme);
  }

  GameObject& track1 = track(e, "track1", content.track1, driven, theme);
  GameObject& track2 = track(e, "track2", content.track2, driven, theme);
  level_look::dressGrounds(e, content, driven, kFreeGoalSizeM, theme);
  GameObject& obstacles = world::createObject(e, "obstacles");
  for (const ObstacleSpec& o : content.track2Obstacles) obstacle(e, obstacles, o, theme);
  track2.setActive(false);
  obstacles.setActive(false);
  return {track1, track2, obstacles};
}

// The water crash zones and the stones, single and in piles.
void buildHazards(LevelBuild& build) {
  Engine& e = build.e;
  const LevelContent& content = build.content;
  const Theme& theme = build.theme;
  const LevelHud& hud = build.hud;
  GameObject& hazards = world::createObject(e, "CrashZones");
  for (size_t i = 0; i < content.crashZones.size(); ++i) {
    const GroundSlab& z = content.crashZones[i];
    GameObject& zone = box(e, "CrashZone" + std::to_string(i), &hazards, {z.sizeM.x, 3, z.sizeM.y}, true);
    place(zone, z.place, -1);
    LevelCrashed& crash = zone.addComponent<LevelCrashed>();
    crash.levelFailed = hud.failedPanel;
    crash.controllObj = hud.controls;
    level_look::addMesh(zone, MeshShape::plane(z.sizeM.x, z.sizeM.y), level_look::material(Surface::Water, theme), {0, 1.03f, 0});
  }
  GameObject& stones = world::createObject(e, "Stones");
  auto stone = [&](const std::string& name, GameObject& parent, Vec3 localPos, bool single) {
    const Vec3 size{0.7f, 0.6f, 0.7f};
    GameObject& s = box(e, name, &parent, size, false);
    s.transform().setLocalPosition(localPos);
    if (single) s.setTag("stone");
    s.addComponent<StonesSR>();
    level_look::addMesh(s, MeshShape::sphere(0.8f), level_look::material(Surface::Stone, theme), {0, 0.3f, 0});
  };
  for (size_t i = 0; i < content.stones.size(); ++i)
    stone("Stone" + std::to_string(i), stones, {content.stones[i].x, 0, content.stones[i].y}, true);
  for (size_t i = 0; i < content.stonePiles.size(); ++i) {
    GameObject& pile = world::createObject(e, "StonePile" + std::to_string(i), &stones);
    pile.transform().setPosition({content.stonePiles[i].x, 0, content.stonePiles[i].y});
    for (int k = 0; k < 3; ++k) stone("Stone" + std::to_string(k), pile, {k * 0.75f - 0.75f, 0, (k % 2) * 0.6f}, false);
  }
}

// One level's parking goal: the bay trigger at its end point, wired to the HUD, with its time limit.
void buildLevelGoal(LevelBuild& build, const BuiltLevel& l, int i, GameObject& ends, LevelMarkers& m) {
  Engine& e = build.e;
  const LevelContent& content = build.content;
  const int driven = build.driven;
  const Theme& theme = build.theme;
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  const std::string n = std::to_string(i);
  const LevelLayout& layout = content.levels[static_cast<size_t>(i)];
  GameObject& end = goalObject(e, "EndPos" + n, &ends, l.bay.place, {l.bay.widthM, l.bay.lengthM}, theme,
                                layout.bothWays          ? level_look::BayEntry::Either
                                : layout.entersReversing() ? level_look::BayEntry::Reverse
                                                         : level_look::BayEntry::Forward,
                                layout.backIn, l.deck ? l.deck->heightM : 0.0f);
  end.setActive(false);
  // The trigger is laid out only once the vehicle has stood parked in the lines for the hold.
  end.getComponent<BoxCollider>()->setEnabled(false);
  ParkingBay& bay = end.addComponent<ParkingBay>();
  bay.widthM = l.bay.widthM;
  bay.lengthM = l.bay.lengthM;
  bay.bothWays = layout.bothWays;
  bay.backIn = layout.backIn;
  bay.holdSeconds = layout.holdSeconds;
  bay.refusalText = hud.parkRefusalText;
  bay.refusalPanel = hud.parkRefusal;
  ParkingDestination& goal = end.addComponent<ParkingDestination>();
  wireGoal(goal, hud, m.finished);
  const float limit = timeLimitFor(layout, vehicleFootprint(driven));
  goal.minutes = std::floor(limit / 60);
  goal.seconds = limit - goal.minutes * 60;
  m.goals.emplace_back(&goal);
  lm.EndPos.emplace_back(&end);
}

// Ground a vehicle drives on, raised: tagged "Ramp", so that planners read it as ground and
// not as an obstacle.
GameObject& raisedGround(Engine& e, GameObject& group, const std::string& name, const Theme& theme) {
  GameObject& o = world::createObject(e, name, &group);
  o.setTag("Ramp");
  (void)theme;
  return o;
}

// A slope: a slab whose top face runs from `fromM` (height `fromH`) to `toM` (height `toH`)
// along the heading `yawDeg` from `foot`, deep enough that its underside is below the ground
// everywhere (from the side, a wedge).
void slopeSlab(Engine& e, GameObject& group, const std::string& name, Vec3 foot, float yawDeg, float widthM, float fromM, float toM,
               float fromH, float toH, const Theme& theme) {
  const Vec3 along = math::fromEuler({0, yawDeg, 0}) * Vec3(0, 0, 1);
  const float run = toM - fromM, drop = toH - fromH;
  const float length = std::sqrt(run * run + drop * drop);
  const float pitchDeg = glm::degrees(std::atan2(drop, run));
  const float depth = std::max(fromH, toH) / std::cos(glm::radians(std::abs(pitchDeg))) + 0.3f;
  GameObject& o = raisedGround(e, group, name, theme);
  o.transform().setPosition(foot + along * ((fromM + toM) * 0.5f) + Vec3(0, (fromH + toH) * 0.5f, 0));
  o.transform().setEulerAngles({-pitchDeg, yawDeg, 0});
  BoxCollider& c = o.addComponent<BoxCollider>();
  c.setSize({widthM, depth, length});
  c.setCenter({0, -depth * 0.5f, 0});
  level_look::addMesh(o, MeshShape::box({widthM, depth, length}), level_look::material(Surface::Road, theme), {0, -depth * 0.5f, 0});
}

// A flat raised block: `size` across, high and along, standing on the ground at `at`.
void raisedBlock(Engine& e, GameObject& group, const std::string& name, const GroundPlacement& at, Vec3 size, const Theme& theme) {
  GameObject& o = raisedGround(e, group, name, theme);
  place(o, at);
  BoxCollider& c = o.addComponent<BoxCollider>();
  c.setSize(size);
  c.setCenter({0, size.y * 0.5f, 0});
  level_look::addMesh(o, MeshShape::box(size), level_look::material(Surface::Road, theme), {0, size.y * 0.5f, 0});
}

// A level's upper deck and the ramp up to it.
void buildDeck(LevelBuild& build, GameObject& group, const BuiltDeck& d) {
  slopeSlab(build.e, group, "DeckRamp", d.foot.world(), d.foot.yawDeg, d.widthM, 0, d.upM, 0, d.heightM, build.theme);
  raisedBlock(build.e, group, "Deck", d.area.place, {d.area.sizeM.x, d.heightM, d.area.sizeM.y}, build.theme);
}

// A level's hill: the slopes and the top as raised ground, and the hill start on the stop line,
// which the bay waits for.
void buildHill(LevelBuild& build, GameObject& group, const BuiltHill& h, const LevelLayout& layout, ParkingBay& bay,
               ParkingDestination& goal) {
  Engine& e = build.e;
  const Theme& theme = build.theme;
  const Vec3 along = math::fromEuler({0, h.foot.yawDeg, 0}) * Vec3(0, 0, 1);
  const Vec3 foot = h.foot.world();
  const float rise = h.riseM();
  slopeSlab(e, group, "HillUp", foot, h.foot.yawDeg, h.widthM, 0, h.upM, 0, rise, theme);
  raisedBlock(e, group, "HillTop", {{foot.x + along.x * (h.upM + h.topM * 0.5f), foot.z + along.z * (h.upM + h.topM * 0.5f)}, h.foot.yawDeg},
              {h.widthM, rise, h.topM}, theme);
  slopeSlab(e, group, "HillDown", foot, h.foot.yawDeg, h.widthM, h.upM + h.topM, h.upM + h.topM + h.downM, rise, 0, theme);

  // The stop line across the way up, and round it the band within which the bumper has to stop.
  GameObject& line = world::createObject(e, "StopLine", &group);
  line.transform().setPosition(h.linePoint());
  line.transform().setEulerAngles({-h.slopeDeg, h.foot.yawDeg, 0});
  HillStart& hill = line.addComponent<HillStart>();
  hill.holdSeconds = layout.holdSeconds;
  hill.crestM = (h.upM - h.lineM) / std::cos(glm::radians(h.slopeDeg));
  hill.goal = &goal;
  level_look::bayLook(e, line, {h.widthM - 0.4f, hill.lineToleranceM * 2}, theme);
  GameObject& stripe = world::createObject(e, "Stripe", &line);
  level_look::addMesh(stripe, MeshShape::box({h.widthM - 0.4f, 0.02f, 0.2f}), level_look::material(Surface::Marking, theme), {0, 0.03f, 0})
      .setCastShadows(false);
  bay.hillStart = &hill;
}

// Every level: its obstacle group, start point, parking goal, finish marker and camera points.
LevelMarkers buildLevels(LevelBuild& build) {
  Engine& e = build.e;
  const int driven = build.driven;
  const Theme& theme = build.theme;
  LevelManager& lm = build.lm;
  const int levelCount = LevelContent::kLevelCount;
  GameObject& levels = world::createObject(e, "Levels");
  GameObject& starts = world::createObject(e, "StartPoints");
  GameObject& ends = world::createObject(e, "EndPoints");
  GameObject& finished = world::createObject(e, "FinishMarkers");
  GameObject& camPoints = world::createObject(e, "CameraPoints");
  LevelMarkers m{finished};
  std::vector<Handle<GameObject>>& playerCamPos = m.playerCamPos, &parkCamPos = m.parkCamPos;
  for (int i = 0; i < levelCount; ++i) {
    const BuiltLevel l = LevelLibrary::built(i, driven);
    const std::string n = std::to_string(i);

    GameObject& group = world::createObject(e, "Level" + n, &levels);
    group.setActive(false);
    for (const ObstacleSpec& o : l.obstacles) obstacle(e, group, o, theme);
    for (size_t k = 0; k < l.traffic.size(); ++k) trafficCar(e, group, l.traffic[k], static_cast<int>(k), theme);
    // The level's own lot: paved from its start to its bay, shown with the level.
    level_look::pavingLook(group, level_paving::paveLevel(build.content.levels[static_cast<size_t>(i)], l, vehicleFootprint(driven)), theme);
    lm.AllLevels.emplace_back(&group);

    GameObject& start = world::createObject(e, "PlayerPos" + n, &starts);
    place(start, l.start);
    lm.PlayerPos.emplace_back(&start);

    buildLevelGoal(build, l, i, ends, m);
    if (l.deck) buildDeck(build, group, *l.deck);
    if (l.hill)
      if (GameObject* end = lm.EndPos.back().get())
        buildHill(build, group, *l.hill, build.content.levels[static_cast<size_t>(i)], *end->getComponent<ParkingBay>(),
                  *end->getComponent<ParkingDestination>());

    GameObject& marker = world::createObject(e, "Finish" + n, &finished);
    place(marker, l.bay.place, l.deck ? l.deck->heightM : 0.0f);
    level_look::finishMarkerLook(e, marker, theme);
    marker.setActive(false);
    if (GameObject* end = lm.EndPos.back().get())
      if (auto* bay = end->getComponent<ParkingBay>()) bay->marker = &marker;

    // The driver's view behind the start, and the high view over the bay along the approach.
    const float yaw = l.start.yawDeg;
    const Vec3 behind = math::fromEuler({0, yaw, 0}) * Vec3(0, 3.2f, -7.5f);
    playerCamPos.emplace_back(&viewPoint(e, "DriverCam" + n, camPoints, l.start.world() + behind, 10, yaw));
    parkCamPos.emplace_back(
        &viewPoint(e, "ParkCam" + n, camPoints, l.bay.place.world(), 65, headingDeg(l.start.position, l.bay.place.position)));
  }
  return m;
}

// The free-driving stand and its goal.
GameObject& buildFreeDriving(LevelBuild& build, LevelMarkers& markers) {
  Engine& e = build.e;
  const LevelContent& content = build.content;
  const Theme& theme = build.theme;
  const LevelHud& hud = build.hud;
  GameObject& stand = world::createObject(e, "FreemodeStand");
  GameObject& platform = world::createObject(e, "Platform", &stand);
  place(platform, content.freeSpawn);
  level_look::addMesh(platform, MeshShape::box({8, 0.06f, 10}), level_look::material(Surface::Stand, theme), {0, 0.03f, 0});
  GameObject& freeGoal = goalObject(e, "FreeDriveGoal", &stand, content.freeGoal, kFreeGoalSizeM, theme);
  ParkingDestination& freeDestination = freeGoal.addComponent<ParkingDestination>();
  wireGoal(freeDestination, hud, markers.finished);
  markers.goals.emplace_back(&freeDestination);
  return stand;
}

// Every vehicle, hidden until the level picks one; returns their paints.
std::vector<PaintMaterial*> buildVehicles(LevelBuild& build) {
  Engine& e = build.e;
  const LevelContent& content = build.content;
  const Theme& theme = build.theme;
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  GameObject& vehicles = world::createObject(e, "Vehicles");
  std::vector<PaintMaterial*> paints;
  for (int i = 0; i < VehicleLibrary::count(); ++i) {
    const VehicleSpec vehicleSpec = VehicleLibrary::vehicleSpec(i);
    GameObject& car = world::createObject(e, "Vehicle" + std::to_string(i), &vehicles);
    car.setActive(false);
    car.setTag("Player");
    place(car, content.freeSpawn);
    PaintMaterial& paint = PaintMaterial::named("Paint_" + vehicleSpec.name, level_look::defaultPaint(i));
    paints.push_back(&paint);
    VehicleController& controller = car.addComponent<VehicleController>();
    controller.vehicleIndex = i;
    controller.steeringMethod = PlayerPrefs::GetInt(PrefKeys::Controll);
    controller.gameSoundsMuted = PlayerPrefs::GetInt(PrefKeys::GMusic) == 1;
    controller.vehicleSoundsMuted = PlayerPrefs::GetInt(PrefKeys::VSound) == 1;
    controller.wheelObjects = level_look::vehicleLook(e, car, vehicleSpec, paint, theme);
    controller.steeringWheelUi = hud.steeringWheel;
    controller.arrowButtonsUi = hud.arrows;
    car.addComponent<EnergyBarSR>().progressBarImg = hud.energyBar;
    lm.AllCars.emplace_back(&car);
  }
  return paints;
}

// The main camera with its chase, orbit and intro-flight parts.
GameObject& buildCameras(LevelBuild& build, const LevelMarkers& markers) {
  Engine& e = build.e;
  const int driven = build.driven;
  const LevelHud& hud = build.hud;
  const std::vector<Handle<GameObject>>& playerCamPos = markers.playerCamPos;
  const std::vector<Handle<GameObject>>& parkCamPos = markers.parkCamPos;
  GameObject& camTarget = world::createObject(e, "CameraTarget");
  GameObject& camView = world::createObject(e, "CameraTargetView");
  GameObject& cameraObject = world::createObject(e, "Main Camera");
  cameraObject.setTag("MainCamera");
  const BuiltLevel first = LevelLibrary::built(0, driven);
  cameraObject.transform().setPosition(first.start.world() + Vec3(0, 14, -26));
  cameraObject.transform().setEulerAngles({25, 0, 0});
  Camera& camera = cameraObject.addComponent<Camera>();
  camera.fieldOfViewDegrees = 60;
  camera.farClip = 900;
  cameraObject.addComponent<AudioListener>();
  ChaseCamera& chase = cameraObject.addComponent<ChaseCamera>();
  chase.startFromCurrentPlace = true;  // it takes over where the intro flight ends
  chase.setEnabled(false);
  OrbitCamera& orbit = cameraObject.addComponent<OrbitCamera>();
  orbit.blockingPanels = {hud.pausePanel, hud.soundPanel, hud.completePanel, hud.failedPanel};
  orbit.setEnabled(false);
  CameraLerpSR& intro = cameraObject.addComponent<CameraLerpSR>();
  intro.target = &camTarget;
  intro.targetView = &camView;
  intro.cameraSR = &chase;
  intro.lerpSR = &intro;
  intro.playerCamPos = playerCamPos;
  intro.ParkCamPos = parkCamPos;
  return cameraObject;
}

// The level controller's references to the world and the HUD.
void wireLevelManager(LevelBuild& build, const LevelWorld& world, GameObject& stand, GameObject& finished) {
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  GameObject& track1 = world.track1;
  GameObject& track2 = world.track2;
  GameObject& obstacles = world.obstacles;
  lm.levcomptObj = hud.completePanel;
  lm.pauseMenuObj = hud.pausePanel;
  lm.levFailedObj = hud.failedPanel;
  lm.soundMenuObj = hud.soundPanel;
  lm.pauseAnim = hud.pauseAnim;
  lm.soundAnim = hud.soundAnim;
  lm.LevelNoText = hud.stage;
  lm.track1 = &track1;
  lm.track2 = &track2;
  lm.obstacles = &obstacles;
  lm.Controller = hud.controls;
  lm.DistanceTxt = hud.distance;
  lm.GearTxt = hud.gear;
  lm.SpeedTxt = hud.speed;
  lm.SeatBeltAnim = hud.seatBeltAnim;
  lm.startEngineAnim = hud.startEngineAnim;
  lm.startEnBtnImg = hud.startEngineImage;
  lm.startEnBtnSprite = kEngineRunningSprite;
  lm.FreemodeStand = &stand;
  lm.loadingObj = hud.loading;
  lm.healthObj = hud.energyDisplay;
  lm.help1 = hud.help1;
  lm.help2 = hud.help2;
  lm.finishedObj = &finished;
  lm.energytext = hud.energyLabel;

  // The remaining-collisions label starts at the chosen vehicle's allowance.
  hud.collisions->setText("Collision : " + std::to_string(ParkingDestination::CollisionAllowance(PlayerPrefs::GetInt(PrefKeys::CarID))));
}

// The driving buttons: pause, start engine (with its fuel), seat belt, horn, camera and gear.
void bindDriveButtons(LevelBuild& build, SoundController& sounds) {
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  bindClick(*hud.pauseButton, lm, "PauseMenu1");
  bindClick(*hud.startEngine, lm, "startEngineButton");
  // Starting the engine costs fuel by the fuel model's rule (FuelSysMediator::ChargeEngineStart).
  hud.startEngine->onClick.addListener([] { FuelSysMediator::ChargeEngineStart(PlayerPrefs::GetInt(PrefKeys::Mode)); });
  bindClick(*hud.seatBelt, lm, "SeatBeltButton");
  bindClick(*hud.hornButton, sounds, "PlayHornSound");
  ChangeCamView& view = hud.cameraButton->gameObject().addComponent<ChangeCamView>();
  bindClick(*hud.cameraButton, view, "CameraViewChange");
  ReverseGearSR& reverse = hud.reverseButton->gameObject().addComponent<ReverseGearSR>();
  reverse.gearLetter = hud.gearLetter;
  reverse.gearCaption = hud.gearCaption;
  bindClick(*hud.reverseButton, reverse, "showReverseButton");
}

// The pause menu, its sound sub-panel and the paint swatches.
void bindPauseButtons(LevelBuild& build, const std::vector<PaintMaterial*>& paints) {
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  bindClick(*hud.resume, lm, "ResumeMenu");
  bindClick(*hud.pauseRetry, lm, "PauseRetryLev");
  bindClick(*hud.pauseHome, lm, "PauseTotoHome");
  bindClick(*hud.soundOptions, lm, "OptionMenu");
  bindClick(*hud.gameSoundOff, lm, "gameSoundToOFF");
  bindClick(*hud.gameSoundOn, lm, "gameSoundToON");
  bindClick(*hud.vehicleSoundOff, lm, "vehicleSoundToOFF");
  bindClick(*hud.vehicleSoundOn, lm, "vehicleSoundToON");
  bindClick(*hud.steeringToggle, lm, "ControllMenu");
  bindClick(*hud.soundBack, lm, "OptionMenu");
  if (Button* showMe = hud.showMe.get()) showMe->onClick.addListener([] { SolverDemo::start(); });
  // The level as a code a player can paste into a chat (and back into the level page).
  if (Button* share = hud.shareCode.get()) {
    Handle<Button> self(share);
    share->onClick.addListener([self] {
      const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
      const int level = GameState::ReadIndex(mode == 2 ? PrefKeys::LevelIDTIME : PrefKeys::LevelID, LevelContent::kLevelCount);
      Clipboard::setText(LevelCode::encode(LevelLibrary::content().levels[static_cast<size_t>(level)]));
      if (Button* b = self.get())
        if (Text* t = gameui::caption(*b)) t->setText("已复制");
    });
  }
  const std::vector<Color> colours = paintColours();
  for (size_t i = 0; i < hud.paintButtons.size(); ++i) {
    Button& swatch = *hud.paintButtons[i];
    swatch.gameObject().getComponent<Image>()->setColor(colours[i % colours.size()]);
    ChangeMaterials& painter = swatch.gameObject().addComponent<ChangeMaterials>();
    painter.materials = paints;
    painter.newcolor = colours;
    bindClick(swatch, painter, "changeCol");
  }
}

// The complete and failed panels, the rewarded continue and the bonuses once complete opens.
void bindResultButtons(LevelBuild& build, const LevelMarkers& markers) {
  LevelManager& lm = build.lm;
  const LevelHud& hud = build.hud;
  const std::vector<Handle<ParkingDestination>>& goals = markers.goals;
  bindClick(*hud.next, lm, "NextLev");
  bindClick(*hud.completeRetry, lm, "RetryLev");
  bindClick(*hud.completeHome, lm, "BacktoHome");
  bindClick(*hud.failedRetry, lm, "RetryLev");
  bindClick(*hud.failedHome, lm, "CompletettoHome");

  RewardedAdPanel& rewarded = hud.failedPanel->addComponent<RewardedAdPanel>();
  rewarded.levelFailedObj = hud.failedPanel;
  rewarded.controllObj = hud.controls;
  rewarded.progressBarImg = hud.energyBar;
  bindRewarded(*hud.rewardedContinue, rewarded, 1);
  bindRewarded(*hud.rewardedSkip, rewarded, 2);

  // Once the complete panel has opened, the goal rates the run, records the best time and
  // pays the bonuses, in that order.
  hud.completeAnim->onComplete.push_back([goals] {
    for (const auto& g : goals)
      if (ParkingDestination* goal = g.get(); goal && goal->isActiveAndEnabled()) {
        goal->StarBonus();
        goal->LevelComptBonus();
        goal->showLevelComptAchievment();
        return;
      }
  });
}

}  // namespace

void buildLevelScene(Engine& e, int buildIndex) {
  const LevelContent& content = LevelLibrary::content();
  // Bays, lanes and obstacles are laid out for the vehicle the player drives.
  const int driven = GameState::VehicleIndex(VehicleLibrary::count());
  const Theme theme = level_look::themeFor(buildIndex);

  // The level controller comes first, so that its first frame runs before the others'.
  GameObject& managerObject = world::createObject(e, "LevelManager");
  LevelManager& lm = managerObject.addComponent<LevelManager>();
  SoundController& sounds = buildSounds(e);

  LevelBuild build{e, content, driven, theme, lm, {}};
  const LevelWorld world = buildWorld(build);
  build.hud = buildLevelHud(e);
  if (GameObject* controls = build.hud.controls.get()) levelHint(*controls, content);
  buildHazards(build);
  LevelMarkers markers = buildLevels(build);
  GameObject& stand = buildFreeDriving(build, markers);
  const std::vector<PaintMaterial*> paints = buildVehicles(build);
  GameObject& cameraObject = buildCameras(build, markers);
  wireLevelManager(build, world, stand, markers.finished);

  bindDriveButtons(build, sounds);
  bindPauseButtons(build, paints);
  bindResultButtons(build, markers);

  // A level from a code leads nowhere in the career: no next level, no skip.
  if (CustomLevelRun::active()) {
    if (Button* next = build.hud.next.get()) next->gameObject().setActive(false);
    if (Button* skip = build.hud.rewardedSkip.get()) skip->gameObject().setActive(false);
    managerObject.addComponent<CustomLevelCheck>();
  }
  // Such a run, like the solver's demonstration, pays nothing: its complete panel shows no money.
  if (CustomLevelRun::active() || SolverDemo::pending()) hideMoneyOnTheCompletePanel(build.hud);
  // After a demonstration the player drives that level (retry) or leaves: its next level may not
  // be open yet.
  if (SolverDemo::pending())
    if (Button* next = build.hud.next.get()) next->gameObject().setActive(false);

  // Last, once the HUD, the vehicles and the cameras exist.
  const LevelHud& hud = build.hud;
  const AssistsHud assistsHud{hud.canvas,        hud.controls,      hud.completePanel, hud.failedPanel,
                              hud.dashboard,     hud.reverseButton, hud.completeRetry, hud.failedRetry};
  installLevelAssists(e, assistsHud, cameraObject, lm.AllCars);
}

void registerLevelScenes(Engine& engine) {
  // The cockpit view sits where each model puts its driver and mirrors.
  ViewCycler::setCabinOf([](const VehicleSpec& s) {
    const vehicle_models::CabinView c = vehicle_models::cabinView(s);
    return ViewCycler::Cabin{c.eye, c.rearMirror, c.leftMirror};
  });
  // Known by name from the start, so that `inspect_static` answers for them in any scene
  // (the menu reads LevelManager's exit flags before any level has run).
  registerType<LevelManager>();
  registerType<CustomLevelCheck>();
  registerType<LoadLev>();
  registerType<ParkingDestination>();
  registerType<ParkingBay>();
  registerType<HillStart>();
  registerType<TrafficCar>();
  registerType<LevelHint>();
  registerType<EnergyBarSR>();
  registerType<CollisionItem>();
  registerType<LevelCrashed>();
  registerType<StonesSR>();
  registerType<CameraLerpSR>();
  registerType<ChangeCamView>();
  registerType<ReverseGearSR>();
  registerType<ChangeMaterials>();
  registerType<SoundController>();
  registerAssistTypes();
  for (int i = kFirstLevelScene; i <= kLastLevelScene; ++i)
    engine.scenes().registerScene(i, "Level" + std::to_string(i), [i](Engine& e) { buildLevelScene(e, i); });
}
