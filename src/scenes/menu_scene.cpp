#include "scenes/menu_scene.h"

#include <string>
#include <vector>

#include "assists/AssistsSettingsPage.h"
#include "assists/SteeringChooser.h"
#include "economy/FuelSysFillView.h"
#include "economy/FuelSysMediator.h"
#include "economy/FuelSysMetorView.h"
#include "economy/FuelSysViewFragment.h"
#include "economy/Purchaser.h"
#include "economy/RewardedAdPanel.h"
#include "economy/RoundMetorPart.h"
#include "economy/SliderMetorPart.h"
#include "gameui/ui_kit.h"
#include "level/CustomLevelRun.h"
#include "level/SoundController.h"
#include "menu/CarSelect.h"
#include "menu/GameManager.h"
#include "menu/GarageCamera.h"
#include "menu/GarageCarItem.h"
#include "menu/GarageViewer.h"
#include "menu/ShowroomTurntable.h"
#include "menu/ImageRotationScript.h"
#include "assists/SolverDemo.h"
#include "menu/BestRunButtons.h"
#include "menu/DailyChallenge.h"
#include "menu/LevelDemoPick.h"
#include "menu/LevelCodePaste.h"
#include "menu/LevelSelect.h"
#include "platform/core/world_create.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"
#include "menu/ShowLevelStar.h"
#include "menu/SoundManager.h"
#include "menu/StartPromp.h"
#include "pages/ClearPackageData.h"
#include "pages/EmailManager.h"
#include "pages/MoreGameManager.h"
#include "pages/PolicyManager.h"
#include "pages/UserAgreeMgr.h"
#include "platform/app/camera.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/panel_style.h"
#include "platform/render/portraits.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_tween.h"
#include "scenes/desktop_host_content.h"
#include "scenes/fuel_ui.h"
#include "scenes/menu_content.h"
#include "scenes/vehicle_models.h"
#include "state/CommonToast.h"
#include "state/PrefKeys.h"

using namespace gameui;
using engine::Vec2;

namespace {

constexpr const char* kRightsLine = "Copyright @ Spot On Studio 2026";
constexpr const char* kTitleChinese = "精准泊车";
constexpr const char* kTitleEnglish = "Spot On Parking";
// Used twice, for the avatar picture in the page headers and for the manager's profile sprite, so
// the two agree from the start.
constexpr const char* kAvatarSprite = "car";
constexpr const char* kLevelSprite = "button";     // every level button
constexpr const char* kLevelSpriteTop = "pill";    // the highest open level

// Looks the name up before registering, so building the menu again reuses the clip already
// registered. `seconds` matters only when the name is new.
const engine::AudioClip* clipNamed(const char* name, float seconds) {
  if (const engine::AudioClip* c = engine::AudioClip::find(name)) return c;
  return &engine::AudioClip::registerClip(name, seconds);
}

// The icon a vehicle's card falls back on where its portrait is not drawn (no renderer).
std::string vehicleIconFor(int index) {
  if (index == 1) return "bus";
  if (index == 2) return "truck";
  for (const GarageEntry& g : menuContent().garage)
    if (g.carID == index) return g.icon;
  return "car";
}

// The sprite of vehicle `index`'s portrait (drawn from its showroom model, see buildShowroom).
std::string portraitSprite(int index) { return "vehicle_portrait_" + std::to_string(index); }

// The showroom's parts the menu's pages work with.
struct Showroom {
  GarageCamera& camera;
  ShowroomTurntable& turntable;
  engine::OrbitCamera& orbit;
};

// A panel that replaces the others: full screen, see-through, with a header bar carrying the
// avatar, the player name and a coin counter.
struct PagePanel {
  // Plain pointers for use during the build. The page builders copy the ones that change later
  // into GameManager's fields and set or hide the rest on the spot.
  engine::GameObject* root;
  engine::Image* avatar;
  engine::Text* userName;
  engine::Text* coins;
};

PagePanel page(engine::GameObject& canvasRoot, const std::string& name) {
  engine::GameObject& root = fill(canvasRoot, name);
  engine::GameObject& bar = widget(root, "Header", centredAt({640, 45}), {1280, 90});
  // Stretched across the page, so on a phone's wider screen the bar runs from edge to edge (its
  // avatar and coins stay in the 16:9 layout).
  auto* barRect = bar.getComponent<engine::RectTransform>();
  barRect->setAnchors({0, 0}, {1, 0});
  barRect->setPivot({0.5f, 0});
  barRect->setAnchoredPosition({0, 0});
  barRect->setSizeDelta({0, 90});
  addImage(bar, "", {0.04f, 0.06f, 0.10f, 0.7f}).setRaycastTarget(false);
  PagePanel p{&root, nullptr, nullptr, nullptr};
  p.avatar = &icon(bar, "Avatar", centredAt({55, 45}), 64, kAvatarSprite);
  p.userName =
      &label(bar, "UserName", centredAt({230, 45}), {260, 50}, "", 30, palette::kText, engine::TextAnchor::MiddleLeft);
  icon(bar, "CoinIcon", centredAt({1040, 45}), 48, "coin", palette::kAccent);
  p.coins =
      &label(bar, "Coins", centredAt({1175, 45}), {200, 50}, "0", 32, palette::kText, engine::TextAnchor::MiddleLeft);
  return p;
}

// A dialog that opens on top: a backdrop that catches the pointer and a centred card.
engine::GameObject& dialog(engine::GameObject& canvasRoot, const std::string& name, Vec2 cardSize,
                           engine::GameObject** card) {
  engine::GameObject& root = fill(canvasRoot, name);
  addImage(fill(root, "Backdrop"), "", palette::kBackdrop);
  engine::GameObject& c = widget(root, "Card", centredAt({640, 380}), cardSize);
  addImage(c, "panel", palette::kCard);
  *card = &c;
  return root;
}

engine::GameObject& starPicture(engine::GameObject& parent, const std::string& name, int filled) {
  engine::GameObject& pic = widget(parent, name, centredAt({92, 60}), {96, 28});
  for (int i = 0; i < 3; ++i)
    icon(pic, "Star" + std::to_string(i), centredAt({16.0f + 32 * i, 14}), 26, i < filled ? "star" : "star_empty",
         i < filled ? palette::kAccent : engine::Color{1, 1, 1, 0.6f});
  return pic;
}

// A level page: 30 buttons in six columns, each with its number (first child) and, on the career
// page, four star pictures (the stars are career ratings; the time challenge keeps none), and
// over each a lock cover that catches the pointer while the level is closed. The cover shows the
// number again beside its lock, so a closed level still says which one it is.
engine::GameObject& levelGrid(engine::GameObject& pageRoot, engine::GameObject* loading, bool careerStars) {
  engine::GameObject& grid = widget(pageRoot, "Levels", centredAt({640, 400}), {1080, 500});
  auto& select = grid.addComponent<LevelSelect>();
  select.SelLevImg = kLevelSpriteTop;
  select.unSeleImg = kLevelSprite;
  select.loadingObj = loading;
  // The career's best runs can be watched again (the time challenge keeps none).
  BestRunButtons* best = careerStars ? &grid.addComponent<BestRunButtons>() : nullptr;
  for (int i = 0; i < LevelSelect::kButtons; ++i) {
    Vec2 centre{90.0f + 180.0f * static_cast<float>(i % 6), 50.0f + 100.0f * static_cast<float>(i / 6)};
    engine::GameObject& b = widget(grid, "Level" + std::to_string(i + 1), centredAt(centre), {160, 86});
    addImage(b, kLevelSprite, palette::kButton);
    auto& button = b.addComponent<engine::Button>();
    // The number at the top left, the par time at the top right, the stars below them and the
    // best run's play button in the bottom corner: side by side, none over another.
    label(b, "Number", centredAt({46, careerStars ? 26.0f : 43.0f}), {60, 40}, std::to_string(i + 1), 34);
    if (careerStars) {
      auto& stars = b.addComponent<ShowLevelStar>();
      stars.index = i;
      for (int n = 3; n >= 0; --n) {
        engine::GameObject& pic = starPicture(b, "Stars" + std::to_string(n), n);
        pic.setActive(n == 0);
        stars.Stars.emplace_back(&pic);
      }
    }
    // The par time, small, in the button's top corner (ShowParTimes writes it).
    engine::Text& par = label(b, "Par", centredAt({118, 14}), {76, 22}, "", 15, {1, 1, 1, 0.8f}, engine::TextAnchor::MiddleRight);
    select.parTexts.emplace_back(&par);
    std::vector<int> byVehicle;
    const LevelContent& levels = LevelLibrary::content();
    for (int v = 0; v < engine::VehicleLibrary::count(); ++v)
      byVehicle.push_back(static_cast<int>(parSecondsFor(levels.levels[static_cast<size_t>(i)], vehicleFootprint(v))));
    select.parSeconds.push_back(std::move(byVehicle));
    engine::bindClick(button, select, "LoadLevel", i);
    if (best) {
      engine::Button& play = roundButton(b, "BestRun", centredAt({18, 68}), 30, "play", palette::kAccent);
      engine::bindClick(play, *best, "PlayBest", i);
      best->buttons.emplace_back(&play.gameObject());
    }
  }
  // The lock covers come after the 30 buttons (the page's first 30 children must be the
  // buttons) and lie over them, so they catch the pointer instead of passing it on.
  for (int i = 0; i < LevelSelect::kButtons; ++i) {
    Vec2 centre{90.0f + 180.0f * static_cast<float>(i % 6), 50.0f + 100.0f * static_cast<float>(i / 6)};
    engine::GameObject& lock = widget(grid, "Lock" + std::to_string(i + 1), centredAt(centre), {160, 86});
    addImage(lock, "button", {0.05f, 0.07f, 0.12f, 1});
    icon(lock, "Icon", centredAt({50, 43}), 32, "lock", {1, 1, 1, 0.85f});
    label(lock, "Number", centredAt({118, 43}), {70, 50}, std::to_string(i + 1), 32, palette::kText,
          engine::TextAnchor::MiddleLeft)
        .setColor({0.78f, 0.82f, 0.90f, 1});
    select.Locks.emplace_back(&lock);
  }
  return grid;
}

// A vehicle's picture on its card: its portrait (2:1), its shadow under it.
void vehiclePicture(engine::GameObject& card, int vehicle, float centreY) {
  engine::Image& pic = image(card, "Icon", centredAt({130, centreY}), {250, 125}, portraitSprite(vehicle), palette::kText);
  pic.setPreserveAspect(true);
  pic.setRaycastTarget(false);
}

engine::GameObject& vehicleCard(engine::GameObject& parent, const std::string& name, Vec2 centre, int vehicle,
                                const std::string& caption, engine::Button** out) {
  engine::Button& b = button(parent, name, centredAt(centre), {260, 300}, "", palette::kCard);
  engine::GameObject& o = b.gameObject();
  vehiclePicture(o, vehicle, 125);
  if (!caption.empty()) label(o, "Name", centredAt({130, 250}), {240, 44}, caption, 30);
  *out = &b;
  return o;
}

// The chosen-vehicle marker in a card's corner.
engine::GameObject& chosenMark(engine::GameObject& card) {
  engine::Image& mark = icon(card, "Chosen", centredAt({230, 30}), 44, "check", palette::kGood);
  mark.gameObject().setActive(false);
  return mark.gameObject();
}

// The lock cover of a vehicle for sale: dims the card and shows the price. It lets the pointer
// through, since pressing the card is how the vehicle is bought.
engine::GameObject& priceCover(engine::GameObject& card, int price) {
  engine::GameObject& cover = fill(card, "Lock");
  addImage(cover, "button", palette::kLock).setRaycastTarget(false);
  icon(cover, "Icon", centredAt({130, 110}), 70, "lock");
  icon(cover, "CoinIcon", centredAt({70, 200}), 36, "coin", palette::kAccent);
  label(cover, "Price", centredAt({185, 200}), {170, 44}, std::to_string(price), 30, palette::kText,
        engine::TextAnchor::MiddleLeft);
  return cover;
}

// The two looks of a steering button: "On" while chosen, "Off" otherwise.
void steeringButton(engine::GameObject& card, const std::string& name, Vec2 centre, const char* sprite,
                    SoundManager& settings, const char* handler, engine::Handle<engine::GameObject>& on,
                    engine::Handle<engine::GameObject>& off) {
  engine::Button& b = button(card, name, centredAt(centre), {150, 110}, "", {0, 0, 0, 0});
  engine::GameObject& onLook = fill(b.gameObject(), "On");
  addImage(onLook, "button", palette::kAccent).setRaycastTarget(false);
  icon(onLook, "Icon", centredAt({75, 55}), 70, sprite);
  engine::GameObject& offLook = fill(b.gameObject(), "Off");
  addImage(offLook, "button", palette::kMuted).setRaycastTarget(false);
  icon(offLook, "Icon", centredAt({75, 55}), 70, sprite, {1, 1, 1, 0.6f});
  onLook.setActive(false);
  on = &onLook;
  off = &offLook;
  engine::bindClick(b, settings, handler);
}

// What the menu's sections share: the menu content, the manager that drives the panels, the
// canvas they hang from, the loading indicator the level pages show and the garage camera.
struct MenuBuild {
  engine::Engine& e;
  const MenuContent& content;
  GameManager& gm;
  engine::GameObject& root;
  engine::GameObject& loading;
  Showroom& showroom;
};

// The home page's free-cash button and the badge that replaces it once adverts are bought off.
struct HomeCash {
  // Both stand at the same spot on the home page, and buildHome() switches on exactly one of them.
  // The pair is returned so that buildCashStore() can give it to the Purchaser.
  engine::Button& freeCash;
  engine::GameObject& noAdsBadge;
};

// The world behind the panels: a dark studio with a lit back wall, the turntable with its
// glowing rim and the chosen vehicle turning on it, the light and the garage camera (whose
// orbit camera is the garage's 3D view). Few and large meshes: the turn redraws the scene.
Showroom buildShowroom(engine::Engine& e) {
  engine::GameObject& showroom = engine::world::createObject(e, "Showroom");
  auto solid = [&](const char* name, engine::MeshShape shape, engine::Color colour, engine::Vec3 at, float smooth = 0.25f,
                   engine::Color glow = {0, 0, 0, 1}) -> engine::GameObject& {
    engine::GameObject& o = engine::world::createObject(e, name, &showroom);
    engine::Material m = engine::Material::ofColor(colour, smooth);
    m.emission = glow;
    o.addComponent<engine::MeshRenderer>(shape, m);
    o.transform().setLocalPosition(at);
    return o;
  };
  solid("Floor", engine::MeshShape{engine::MeshKind::Plane, {31, 0, 31}, 0}, {0.15f, 0.16f, 0.19f, 1}, {0, 0, 0}, 0.55f);
  // The studio's walls are the camera's dark background: drawn as meshes they would have every
  // pixel of them lit and shaded each time the turning vehicle redraws the scene. Only their
  // lit edges are meshes: a glowing skirting and a band of light, on each of the four sides
  // (the garage's camera swings all the way round). The floor ends at the back wall's skirting,
  // level across the home page's view: a straight horizon.
  for (int side = 0; side < 4; ++side) {
    engine::GameObject& wall = engine::world::createObject(e, "Wall" + std::to_string(side), &showroom);
    wall.transform().setLocalEulerAngles({0, 90.0f * static_cast<float>(side), 0});
    auto strip = [&](const char* name, engine::Vec3 size, engine::Color colour, float y, engine::Color glow) {
      engine::GameObject& o = engine::world::createObject(e, name, &wall);
      engine::Material m = engine::Material::ofColor(colour);
      m.emission = glow;
      o.addComponent<engine::MeshRenderer>(engine::MeshShape::box(size), m);
      o.transform().setLocalPosition({0, y, 15.4f});
    };
    strip("Base", {31, 0.25f, 0.2f}, {0.3f, 0.75f, 1.0f, 1}, 0.12f, {0.25f, 0.6f, 0.85f, 1});
    strip("Light", {31, 0.3f, 0.1f}, {0.9f, 0.92f, 0.96f, 1}, 3.4f, {0.55f, 0.6f, 0.7f, 1});
  }
  engine::GameObject& turntable = engine::world::createObject(e, "Turntable", &showroom);
  turntable.addComponent<engine::MeshRenderer>(engine::MeshShape::cylinder(7, 0.2f),
                                               engine::Material::ofColor({0.33f, 0.35f, 0.40f, 1}, 0.6f));
  turntable.transform().setLocalPosition({0, 0.1f, 0});
  engine::Material rimGlow = engine::Material::ofColor({0.35f, 0.8f, 1.0f, 1});
  rimGlow.emission = {0.3f, 0.7f, 0.95f, 1};
  engine::GameObject& rim = engine::world::createObject(e, "Rim", &showroom);
  rim.addComponent<engine::MeshRenderer>(engine::MeshShape::cylinder(7.3f, 0.12f), rimGlow);
  rim.transform().setLocalPosition({0, 0.06f, 0});
  engine::GameObject& car = engine::world::createObject(e, "Car", &turntable);
  car.transform().setLocalPosition({0, 0.1f, 0});
  car.transform().setLocalEulerAngles({0, 35, 0});
  vehicle_models::buildShowroom(e, car);
  auto& turn = car.addComponent<ShowroomTurntable>();
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i) {
    engine::GameObject* model = car.findChild("Vehicle" + std::to_string(i));
    if (!model) continue;
    const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(i);
    // Two ellipses, the outer fainter: a shadow with a soft edge.
    for (float grow : {1.25f, 1.05f}) {
      engine::GameObject& patch = engine::world::createObject(e, "Shadow", model);
      auto& r = patch.addComponent<engine::MeshRenderer>(engine::MeshShape::cylinder(1, 0.01f),
                                                         engine::Material::ofColor({0, 0, 0, grow > 1.1f ? 0.22f : 0.35f}));
      r.setCastShadows(false);
      patch.transform().setLocalPosition({data.bodyCentreM.x, grow > 1.1f ? 0.004f : 0.008f, data.bodyCentreM.z});
      patch.transform().setLocalScale({data.bodySizeM.x * grow, 1, data.bodySizeM.z * (0.92f + 0.1f * grow)});
    }
  }

  // Each vehicle's card picture, drawn once from its own model (inactive as it may be), seen
  // from its front right quarter.
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i) {
    engine::GameObject* model = car.findChild("Vehicle" + std::to_string(i));
    if (!model) continue;
    const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(i);
    const float top = data.bodyCentreM.y + data.bodySizeM.y * 0.5f;
    engine::PortraitRequest request;
    request.sprite = portraitSprite(i);
    request.fallbackSprite = vehicleIconFor(i);
    request.subject = model;
    request.boxCentreLocal = {data.bodyCentreM.x, top * 0.5f, data.bodyCentreM.z};
    request.boxHalfLocal = {data.bodySizeM.x * 0.5f + 0.1f, top * 0.5f, data.bodySizeM.z * 0.5f};
    request.viewFromLocal = {1.0f, 0.42f, 0.8f};
    engine::requestPortrait(e, request);
  }

  // No shadow map in the showroom: it was half the cost of each redraw the turn and the
  // garage's camera make. A soft dark patch under each vehicle grounds it instead.
  engine::GameObject& light = engine::world::createObject(e, "Directional Light");
  light.addComponent<engine::Light>().setShadows(false);
  light.transform().setEulerAngles({50, 330, 0});

  engine::GameObject& cameraObj = engine::world::createObject(e, "Main Camera");
  cameraObj.setTag("MainCamera");
  auto& camera = cameraObj.addComponent<engine::Camera>();
  camera.backgroundColor = {0.10f, 0.12f, 0.17f, 1};  // the studio's walls
  cameraObj.addComponent<engine::AudioListener>();
  cameraObj.transform().setPosition({0, 2.5f, -8});
  auto& garageCamera = cameraObj.addComponent<GarageCamera>();
  // Aimed at the vehicle's middle, not the turntable's: the vehicle sits in the middle of the
  // room the home page leaves it, between the title and the way in.
  engine::GameObject& viewPoint = engine::world::createObject(e, "ViewPoint", &showroom);
  viewPoint.transform().setLocalPosition({0, 0.9f, 0});
  garageCamera.target = &viewPoint;
  garageCamera.camPosition = {{0, 2.5f, -8}, {6, 3, -5}, {-6, 3, -5}};
  // The garage's 3D view: round the turntable, off until the garage asks for it.
  auto& orbit = cameraObj.addComponent<engine::OrbitCamera>();
  orbit.target = &turntable;
  orbit.distanceMetres = 8.5f;
  orbit.minDistanceMetres = 4.5f;
  orbit.maxDistanceMetres = 14;
  orbit.pitchDeg = 14;
  orbit.minPitchDeg = 4;
  orbit.maxPitchDeg = 60;
  orbit.lookHeightMetres = 0.9f;
  orbit.fieldOfView = 60;
  orbit.setEnabled(false);
  return {garageCamera, turn, orbit};
}

// The scene services: the button sounds, the fuel model and the game manager.
GameManager& buildMenuServices(engine::Engine& e, const MenuContent& content) {
  // Runs before the canvas is built because the sections need the manager to exist: they fill its
  // fields and bind buttons to it.
  engine::GameObject& soundObj = engine::world::createObject(e, "SoundController");
  auto& sound = soundObj.addComponent<SoundController>();
  sound.BtnSound = clipNamed("click", 0.03f);
  sound.BackSound = clipNamed("back", 0.12f);
  sound.audioSources.emplace_back(&soundObj.addComponent<engine::AudioSource>());
  buildFuelModel(e);

  engine::GameObject& managerObj = engine::world::createObject(e, "GameManager");
  auto& gm = managerObj.addComponent<GameManager>();
  // Carries the starting score from the menu content to the manager, which otherwise has no link
  // to menu.json here.
  gm.startingScore = content.startingScore;
  gm.profileSP = kAvatarSprite;
  return gm;
}

// The loading indicator, built first so the level pages can refer to it; drawn last (moved to
// the end of the canvas by buildMenu).
engine::GameObject& buildLoading(engine::GameObject& root) {
  engine::GameObject& loading = fill(root, "Loading");
  addImage(fill(loading, "Backdrop"), "", {0.02f, 0.03f, 0.05f, 0.94f});
  label(loading, "Text", centredAt({640, 470}), {600, 60}, "Loading...", 40);
  engine::Image& spinner = icon(loading, "Spinner", centredAt({640, 340}), 120, "ring", palette::kAccent);
  spinner.gameObject().addComponent<ImageRotationScript>();
  auto& pulse = spinner.gameObject().addComponent<engine::UiTween>();
  pulse.configure(engine::TweenProperty::Scale, {0.8f, 0.8f, 1}, {1.1f, 1.1f, 1}, 0.6f, engine::Ease::InOutQuad);
  pulse.loops = -1;
  pulse.loopType = engine::LoopType::Yoyo;
  pulse.autoPlay = true;
  loading.setActive(false);
  return loading;
}

// Home: the title, the steering chooser, the way in, the panel buttons, exit and free cash.
HomeCash buildHome(MenuBuild& menu) {
  engine::Engine& e = menu.e;
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  PagePanel home = page(root, "Home");
  gm.MainMenuObj = home.root;
  gm.profileIMG = home.avatar;
  gm.userTxtHome = home.userName;
  gm.TotalCoins = home.coins;
  // Kept high and compact, so even the van's tall box stands clear below it; on a dark band
  // with a gold edge, so the white lettering reads over whatever shows behind.
  engine::GameObject& title = widget(*home.root, "Title", centredAt({640, 150}), {900, 112});
  engine::Image& band = addImage(widget(title, "Backing", centredAt({450, 56}), {560, 112}), "pill", {0.02f, 0.04f, 0.1f, 0.82f});
  band.setRaycastTarget(false);
  auto& edge = band.gameObject().addComponent<engine::PanelStyle>();
  edge.borderWidth = 2;
  edge.borderColor = {0.98f, 0.70f, 0.12f, 0.8f};
  label(title, "Chinese", centredAt({450, 42}), {900, 76}, kTitleChinese, 64);
  label(title, "English", centredAt({450, 90}), {900, 30}, kTitleEnglish, 24).setColor({1, 1, 1, 0.85f});
  buildSteeringChooser(e, *home.root);
  gm.homeAnim.emplace_back(&popIn(title, 0.7f));
  engine::GameObject& homeButtons = widget(*home.root, "Buttons", centredAt({640, 500}), {1280, 400});
  gm.homeAnim.emplace_back(&slideIn(homeButtons, {0, 120}));
  // Below the turntable: the vehicle stands clear between the title and the way in.
  engine::bindClick(button(homeButtons, "Start", centredAt({640, 240}), {360, 96}, "START", palette::kGood, 44), gm,
                    "HometoSelMenu");
  engine::bindClick(button(homeButtons, "Settings", centredAt({400, 355}), {220, 80}, "Settings"), gm, "OptionMenu");
  engine::bindClick(button(homeButtons, "Store", centredAt({640, 355}), {220, 80}, "Store"), gm, "CashStoreShow");
  engine::bindClick(button(homeButtons, "Info", centredAt({880, 355}), {220, 80}, "Info"), gm, "InfoMenu");
  engine::bindClick(button(*home.root, "Exit", centredAt({1170, 670}), {180, 70}, "EXIT", palette::kDanger), gm,
                    "ExitMenu");
  // Free cash for a video; swapped for the "no adverts" badge by the first cash pack's award.
  engine::Button& freeCash =
      button(*home.root, "FreeCash", centredAt({150, 670}), {240, 70}, "FREE CASH", palette::kAccent);
  auto& rewarded = freeCash.gameObject().addComponent<RewardedAdPanel>();
  engine::bindClick(freeCash, rewarded, "buttonIndexShow", 0);
  engine::bindClick(freeCash, rewarded, "FreeCashMenu");
  engine::GameObject& noAdsBadge =
      icon(*home.root, "NoAdsBadge", centredAt({150, 670}), 64, "trophy", palette::kAccent).gameObject();
  const bool noAds = PlayerPrefs::GetInt(PrefKeys::NoAds) == 1;
  freeCash.gameObject().setActive(!noAds);
  noAdsBadge.setActive(noAds);
  return {freeCash, noAdsBadge};
}

// Vehicle selection: the three vehicles, then the way into a mode.
engine::GameObject& buildVehicleSelection(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  PagePanel sel = page(root, "VehicleSelection");
  gm.SelectionMenuObj = sel.root;
  gm.profileIMG2 = sel.avatar;
  gm.userTxtSelection = sel.userName;
  gm.ModeCoinsTxt = sel.coins;
  label(*sel.root, "Title", centredAt({640, 130}), {800, 70}, "VEHICLE SELECTION", 48);
  engine::GameObject& cards = widget(*sel.root, "Cards", centredAt({640, 330}), {1280, 300});
  gm.carSelAnim.emplace_back(&popIn(cards, 0.9f));
  engine::Button *carBtn = nullptr, *busBtn = nullptr, *truckBtn = nullptr;
  engine::GameObject& carCard = vehicleCard(cards, "Car", {340, 150}, 0, "轿车", &carBtn);
  engine::GameObject& busCard = vehicleCard(cards, "Bus", {640, 150}, 1, "BUS 1", &busBtn);
  engine::GameObject& truckCard = vehicleCard(cards, "Truck", {940, 150}, 2, "Truck", &truckBtn);
  gm.Sel1 = &chosenMark(carCard);
  gm.Sel2 = &chosenMark(busCard);
  gm.Sel3 = &chosenMark(truckCard);
  gm.tohideObjsBus2.emplace_back(&priceCover(busCard, GameManager::kBusPrice));
  gm.tohideObjsTruck.emplace_back(&priceCover(truckCard, GameManager::kTruckPrice));
  // A locked card's name stays readable over its cover.
  for (engine::GameObject* c : {&busCard, &truckCard})
    if (engine::GameObject* n = c->findChild("Name")) n->setSiblingIndex(c->children().size() - 1);
  engine::bindClick(*carBtn, gm, "VehicleSel", 0);
  engine::bindClick(*busBtn, gm, "VehicleSel", 1);
  engine::bindClick(*truckBtn, gm, "VehicleSel", 2);
  engine::GameObject& modes = widget(*sel.root, "Modes", centredAt({640, 550}), {1280, 100});
  gm.carSelAnim.emplace_back(&slideIn(modes, {0, 80}));
  engine::Button& career = button(modes, "Career", centredAt({340, 50}), {280, 90}, "Career Mode", palette::kGood, 32);
  engine::bindClick(career, gm, "SetMode", 1);
  engine::bindClick(career, gm, "SeltoLevelMenu");
  engine::Button& timed =
      button(modes, "TimeChallenge", centredAt({640, 50}), {280, 90}, "Time Challenge", palette::kGood, 32);
  engine::bindClick(timed, gm, "SetMode", 2);
  engine::bindClick(timed, gm, "SeltoLevelMenuTIME");
  engine::bindClick(button(modes, "FreeMode", centredAt({940, 50}), {280, 90}, "Free Mode", palette::kGood, 32), gm,
                    "SeltoModelMenu");
  engine::bindClick(button(*sel.root, "Back", centredAt({110, 670}), {180, 70}, "BACK", palette::kMuted), gm,
                    "SeltoHomeMenu");
  engine::bindClick(button(*sel.root, "Store", centredAt({930, 670}), {200, 70}, "Store"), gm, "CashStoreShow");
  engine::bindClick(button(*sel.root, "Garage", centredAt({1160, 670}), {200, 70}, "GARAGE"), gm, "GotoGarageMenu");
  sel.root->setActive(false);
  return *sel.root;
}

// Mode selection: free driving by weather.
engine::GameObject& buildModeSelection(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  PagePanel mode = page(root, "ModeSelection");
  gm.ModeObj = mode.root;
  gm.profileIMG3 = mode.avatar;
  gm.userTxtPlayMode = mode.userName;
  gm.FreeModeCoinsTxt = mode.coins;
  engine::Text& modeTitle = label(*mode.root, "Title", centredAt({640, 150}), {800, 70}, "FREE MODES", 48);
  gm.modeAnim.emplace_back(&slideIn(modeTitle.gameObject(), {0, -60}));
  engine::GameObject& weathers = widget(*mode.root, "Weathers", centredAt({640, 400}), {1000, 240});
  addImage(weathers, "panel", palette::kCard).setRaycastTarget(false);
  gm.modeAnim.emplace_back(&popIn(weathers));
  const char* weatherNames[] = {"Day Mode", "Night Mode", "Winter"};
  const char* weatherIcons[] = {"sun", "moon", "snow"};
  for (int w = 1; w <= 3; ++w) {
    engine::Button& b =
        button(weathers, "Weather" + std::to_string(w), centredAt({200.0f + 300.0f * static_cast<float>(w - 1), 140}),
               {260, 150}, weatherNames[w - 1], palette::kButton, 32);
    caption(b)->gameObject().getComponent<engine::RectTransform>()->setAnchoredPosition({130, 110});
    icon(b.gameObject(), "Icon", centredAt({130, 55}), 64, weatherIcons[w - 1]);
    engine::bindClick(b, gm, "SetMode", 3);
    engine::bindClick(b, gm, "FreeMode", w);
  }
  // On a dark pill: the showroom car's pale cabin sits right behind it.
  engine::GameObject& weatherTag = widget(*mode.root, "WeatherTag", centredAt({640, 250}), {220, 52});
  addImage(weatherTag, "pill", {0.04f, 0.06f, 0.10f, 0.82f}).setRaycastTarget(false);
  label(weatherTag, "Weather", centredAt({110, 26}), {220, 50}, "Weather", 30);
  // The last entry: entering the page leaves it where it is; leaving plays it back like the rest.
  gm.modeAnim.emplace_back(&slideIn(weatherTag, {0, -40}));
  engine::bindClick(button(*mode.root, "Back", centredAt({110, 670}), {180, 70}, "BACK", palette::kMuted), gm,
                    "ModetoSelMenu");
  mode.root->setActive(false);
  return *mode.root;
}

// The career level page, with star ratings.
engine::GameObject& buildCareerLevels(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject& loading = menu.loading;
  PagePanel careerPage = page(root, "LevelPage");
  gm.LevelPageObj = careerPage.root;
  gm.profileIMG4 = careerPage.avatar;
  gm.LevPageTxt = careerPage.coins;
  careerPage.userName->setText("Career Mode");
  engine::GameObject& grid = levelGrid(*careerPage.root, &loading, true);
  gm.levelAnim.emplace_back(&popIn(grid, 0.92f));
  engine::bindClick(button(*careerPage.root, "Back", centredAt({110, 690}), {180, 56}, "BACK", palette::kMuted), gm,
                    "LeveltoSelMenu");
  // A level someone shared: pasted from the clipboard, checked, played without saving.
  engine::GameObject& codeRow = widget(*careerPage.root, "LevelCode", centredAt({900, 690}), {640, 56});
  auto& paste = codeRow.addComponent<LevelCodePaste>();
  paste.message = &label(codeRow, "Message", centredAt({190, 28}), {380, 50}, "", 22, palette::kText, engine::TextAnchor::MiddleRight);
  engine::bindClick(button(codeRow, "Paste", centredAt({520, 28}), {240, 56}, "粘贴关卡代码", palette::kButton, 26), paste,
                    "PasteLevelCode");
  // 每日挑战: today's level, and the calendar of the last 30 days.
  engine::GameObject& dailyRow = widget(*careerPage.root, "Daily", centredAt({380, 690}), {300, 56});
  auto& daily = dailyRow.addComponent<DailyChallenge>();
  daily.message = paste.message;
  engine::bindClick(button(dailyRow, "Play", centredAt({80, 28}), {160, 56}, "每日挑战", palette::kAccent, 26), daily, "PlayToday");
  engine::bindClick(button(dailyRow, "Calendar", centredAt({235, 28}), {130, 56}, "日历", palette::kButton, 26), daily, "ShowCalendar");
  // 示范: armed, the next level pressed is shown by the solver instead of played.
  engine::GameObject& showMeRow = widget(*careerPage.root, "ShowMe", centredAt({625, 690}), {150, 56});
  auto& pick = showMeRow.addComponent<LevelDemoPick>();
  pick.message = paste.message;
  engine::Button& showMe = button(showMeRow, "Button", centredAt({75, 28}), {150, 56}, "示范", palette::kButton, 26);
  engine::bindClick(showMe, pick, "ToggleShowMe");
  pick.buttonLabel = showMe.gameObject().getComponentInChildren<engine::Text>();
  if (auto* select = grid.getComponent<LevelSelect>()) select->demoPick = &pick;
  engine::GameObject* card = nullptr;
  engine::UiTween* open = nullptr;
  engine::GameObject& calendar = modalPanel(*careerPage.root, "DailyCalendar", {1000, 600}, &card, &open);
  label(*card, "Title", centredAt({500, 40}), {900, 50}, "每日挑战 · 最近30天", 32);
  for (int i = 0; i < DailyChallenge::kCalendarDays; ++i) {
    const Vec2 centre{110.0f + 156.0f * static_cast<float>(i % 6), 120.0f + 80.0f * static_cast<float>(i / 6)};
    engine::GameObject& cell = widget(*card, "Day" + std::to_string(i + 1), centredAt(centre), {146, 70});
    addImage(cell, "button", palette::kButton);
    daily.dayTexts.emplace_back(&label(cell, "Text", centredAt({73, 35}), {140, 66}, "", 20));
    engine::Image& mark = icon(cell, "Done", centredAt({128, 16}), 22, "star", palette::kAccent);
    daily.doneMarks.emplace_back(&mark.gameObject());
  }
  engine::bindClick(button(*card, "Close", centredAt({500, 555}), {200, 56}, "关闭", palette::kMuted), daily, "HideCalendar");
  daily.calendarPanel = &calendar;
  calendar.setActive(false);
  careerPage.root->setActive(false);
  return *careerPage.root;
}

// The time-challenge level page, without stars or coins.
engine::GameObject& buildTimeLevels(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject& loading = menu.loading;
  PagePanel timePage = page(root, "LevelPageTime");
  gm.LevelPageObjTIME = timePage.root;
  gm.profileIMG5 = timePage.avatar;
  timePage.coins->gameObject().setActive(false);
  timePage.root->findChild("Header/CoinIcon")->setActive(false);
  timePage.userName->setText("Time Challenge");
  gm.levelAnimTIME.emplace_back(&popIn(levelGrid(*timePage.root, &loading, false), 0.92f));
  engine::bindClick(button(*timePage.root, "Back", centredAt({110, 690}), {180, 56}, "BACK", palette::kMuted), gm,
                    "LevelTIMEtoSelMenu");
  timePage.root->setActive(false);
  return *timePage.root;
}

// The garage: the vehicles of the menu content, with their prices and locks.
engine::GameObject& buildGarage(MenuBuild& menu) {
  const MenuContent& content = menu.content;
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::GameObject& garage = dialog(root, "Garage", {1100, 560}, &card);
  gm.GarageObj = &garage;
  gm.GarageAnim.emplace_back(&popIn(*card));
  label(*card, "Title", centredAt({550, 50}), {500, 60}, "GARAGE", 44);
  icon(*card, "CoinIcon", centredAt({880, 50}), 40, "coin", palette::kAccent);
  gm.GarageCoinsTxt =
      &label(*card, "Coins", centredAt({990, 50}), {180, 50}, "0", 30, palette::kText, engine::TextAnchor::MiddleLeft);
  const float step = content.garage.empty() ? 0 : 1000.0f / static_cast<float>(content.garage.size());
  for (size_t i = 0; i < content.garage.size(); ++i) {
    const GarageEntry& entry = content.garage[i];
    engine::Button& b =
        button(*card, "Vehicle" + std::to_string(entry.carID),
               centredAt({50 + step * (static_cast<float>(i) + 0.5f), 290}), {260, 300}, "", entry.color);
    engine::GameObject& o = b.gameObject();
    vehiclePicture(o, entry.carID, 118);
    auto& item = o.addComponent<GarageCarItem>();
    item.carID = entry.carID;
    item.price = entry.price;
    item.selectFrame = &chosenMark(o);
    engine::GameObject& lockIcon = icon(o, "Lock", centredAt({40, 40}), 48, "lock").gameObject();
    label(o, "Name", centredAt({130, 212}), {240, 40}, vehicleDisplayName(entry.name), 28);
    engine::GameObject& priceRow = widget(o, "Price", centredAt({130, 262}), {240, 50});
    icon(priceRow, "CoinIcon", centredAt({58, 25}), 34, "coin", palette::kAccent);
    item.priceText = &label(priceRow, "Text", centredAt({165, 25}), {150, 44}, std::to_string(entry.price), 30,
                            palette::kText, engine::TextAnchor::MiddleLeft);
    item.lockHides = {&lockIcon, &priceRow};
    gm.extraCarItem.emplace_back(&item);
    engine::bindClick(b, gm, "VehicleSel", entry.carID);
  }
  // The 3D view of the chosen vehicle: the card and the pages under it go, the camera swings
  // round the turntable as the player drags or presses the arrows.
  auto& viewer = garage.addComponent<GarageViewer>();
  engine::Button& view = button(*card, "View", centredAt({950, 500}), {170, 70}, "看车", palette::kButton, 30);
  icon(view.gameObject(), "Icon", centredAt({45, 35}), 46, "camera");
  if (engine::Text* t = caption(view)) t->gameObject().getComponent<engine::RectTransform>()->setAnchoredPosition({115, 35});
  engine::bindClick(view, viewer, "ShowVehicle3D");
  engine::GameObject& controls = fill(garage, "View3D");
  engine::GameObject& nameTag = widget(controls, "NameTag", centredAt({640, 140}), {420, 64});
  addImage(nameTag, "pill", {0.04f, 0.06f, 0.10f, 0.82f}).setRaycastTarget(false);
  viewer.vehicleName = &label(nameTag, "Name", centredAt({210, 32}), {400, 60}, "", 34);
  engine::GameObject& hintTag = widget(controls, "HintTag", centredAt({640, 560}), {360, 46});
  addImage(hintTag, "pill", {0.04f, 0.06f, 0.10f, 0.7f}).setRaycastTarget(false);
  label(hintTag, "Hint", centredAt({180, 23}), {340, 44}, "拖动屏幕旋转视角", 24).setColor({1, 1, 1, 0.85f});
  engine::bindClick(roundButton(controls, "TurnLeft", centredAt({470, 650}), 84, "chevron_left", palette::kButton), viewer,
                    "TurnLeft");
  engine::bindClick(roundButton(controls, "TurnRight", centredAt({810, 650}), 84, "chevron_right", palette::kButton),
                    viewer, "TurnRight");
  engine::bindClick(button(controls, "Back", centredAt({110, 670}), {180, 70}, "BACK", palette::kMuted), viewer,
                    "HideVehicle3D");
  controls.setActive(false);
  viewer.viewControls = &controls;
  viewer.orbit = &menu.showroom.orbit;
  viewer.showroomCamera = &menu.showroom.camera;
  viewer.hiddenWhileViewing = {garage.findChild("Backdrop"), card, gm.MainMenuObj.get(), gm.SelectionMenuObj.get()};
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i) {
    std::string name = i == 0 ? "轿车" : i == 1 ? "巴士 1" : i == 2 ? "卡车" : "";
    for (const GarageEntry& g : content.garage)
      if (g.carID == i) name = vehicleDisplayName(g.name);
    viewer.vehicleNames.push_back(name);
  }
  engine::bindClick(button(*card, "Back", centredAt({110, 500}), {180, 70}, "BACK", palette::kMuted), gm,
                    "GaragetoBackMenu");
  garage.setActive(false);
  return garage;
}

// The cash store: four cash packs and the free cash for a video.
engine::GameObject& buildCashStore(MenuBuild& menu, const HomeCash& cash) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::Button& freeCash = cash.freeCash;
  engine::GameObject& noAdsBadge = cash.noAdsBadge;
  engine::GameObject& store = dialog(root, "CashStore", {1160, 580}, &card);
  gm.cashStoreObj = &store;
  gm.cashStoreAnim = &popIn(*card);
  auto& shop = store.addComponent<Purchaser>();
  shop.toHideMenuObj.emplace_back(&freeCash.gameObject());
  shop.toShowMenu = &noAdsBadge;
  label(*card, "Title", centredAt({580, 50}), {600, 60}, "CASH STORE", 44);
  const char* packNames[] = {"SMALL PACK", "BIG PACK", "DOUBLE PACK", "GOLD PACK", "FREE CASH"};
  const char* packHandlers[] = {"BuyCarPack1", "BuyCarPack2", "BuyICarPack3", "BuyICarPack4", "BuyBasePack"};
  for (int i = 0; i < 5; ++i) {
    engine::GameObject& col = widget(*card, "Pack" + std::to_string(i + 1),
                                     centredAt({120.0f + 230.0f * static_cast<float>(i), 300}), {210, 380});
    addImage(col, "rounded", {1, 1, 1, 0.08f}).setRaycastTarget(false);
    label(col, "Name", centredAt({105, 35}), {200, 50}, packNames[i], 26);
    // A pile of coins as big as the pack: the free cash is the smallest, the gold pack the biggest.
    const int pile = i == 4 ? 1 : i + 2;
    icon(col, "CoinIcon", centredAt({105, 125}), 96.0f + 8.0f * static_cast<float>(pile), "coins_" + std::to_string(pile),
         palette::kAccent);
    engine::Text& award = label(col, "Award", centredAt({105, 200}), {200, 50}, "", 34);
    if (i < 4) {
      shop.coinAwardTexts.emplace_back(&award);
      shop.progressTexts.emplace_back(&label(col, "Progress", centredAt({105, 250}), {200, 40}, "", 28));
    } else {
      shop.baseAwardText = &award;
    }
    engine::Button& watch = button(col, "Watch", centredAt({105, 330}), {190, 70}, "VIDEO ADS", palette::kGood, 24);
    engine::bindClick(watch, shop, packHandlers[i]);
  }
  engine::bindClick(button(*card, "Back", centredAt({110, 540}), {180, 60}, "BACK", palette::kMuted), gm,
                    "CashStoreHide");
  store.setActive(false);
  return store;
}

// The volume slider of the settings card, at full volume.
engine::Slider& volumeSlider(engine::GameObject* card) {
  engine::GameObject& sliderObj = widget(*card, "Volume", centredAt({560, 140}), {520, 40});
  addImage(sliderObj, "pill", palette::kMuted);
  auto& slider = sliderObj.addComponent<engine::Slider>();
  engine::GameObject& area = fill(sliderObj, "FillArea");
  engine::GameObject& fillObj = fill(area, "Fill");
  addImage(fillObj, "pill", palette::kAccent).setRaycastTarget(false);
  slider.setFillRect(fillObj.getComponent<engine::RectTransform>());
  // The handle's centre runs half a handle in from each end, so at full volume it stays on the track.
  engine::GameObject& handleArea = fill(sliderObj, "HandleArea");
  handleArea.getComponent<engine::RectTransform>()->setSizeDelta({-48, 0});
  engine::GameObject& handle = widget(handleArea, "Handle", centredAt({0, 20}), {48, 48});
  // The slider stretches the handle over the track's height: a round handle sticks out by 4 above and below.
  handle.getComponent<engine::RectTransform>()->setSizeDelta({48, 8});
  handle.getComponent<engine::RectTransform>()->setAnchoredPosition({0, 0});
  addImage(handle, "circle", palette::kText).setRaycastTarget(false);
  slider.setHandleRect(handle.getComponent<engine::RectTransform>());
  slider.setValueWithoutNotify(1);
  return slider;
}

// The three quality buttons of the settings card.
void qualityButtons(engine::GameObject* card, SoundManager& settings) {
  struct QualityButton {
    const char* name;
    const char* text;
    int level;
    engine::Handle<engine::Image>* image;
  } qualities[] = {{"Good", "GOOD", 2, &settings.goodImg},
                   {"Best", "BEST", 3, &settings.bestImg},
                   {"Fantastic", "FANTASTIC", 5, &settings.FantasticImg}};
  for (int i = 0; i < 3; ++i) {
    engine::Button& q = button(*card, qualities[i].name, centredAt({380.0f + 180.0f * static_cast<float>(i), 410}),
                               {170, 70}, qualities[i].text, palette::kButton, 26);
    *qualities[i].image = q.gameObject().getComponent<engine::Image>();
    // The chosen button turns yellow: its white caption sits on a dark pill to stay readable.
    engine::GameObject& back = widget(q.gameObject(), "CaptionBack", centredAt({85, 35}), {150, 42});
    addImage(back, "pill", {0.03f, 0.05f, 0.10f, 0.55f}).setRaycastTarget(false);
    back.setSiblingIndex(0);
    settings.qualitycol[static_cast<size_t>(i)] = palette::kButton;
    engine::bindClick(q, settings, "SetQualityLevel", qualities[i].level);
  }
}

// Settings: volume, steering method, quality and the way to the driving assists.
engine::GameObject& buildSettings(MenuBuild& menu) {
  engine::Engine& e = menu.e;
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::GameObject& settingsRoot = dialog(root, "Settings", {900, 580}, &card);
  gm.soundMenuObj = &settingsRoot;
  gm.soundAnim = &popIn(*card);
  auto& settings = settingsRoot.addComponent<SoundManager>();
  label(*card, "Title", centredAt({450, 50}), {500, 60}, "SETTINGS", 44);
  label(*card, "SoundLabel", centredAt({130, 140}), {220, 50}, "SOUND", 30, palette::kText,
        engine::TextAnchor::MiddleLeft);
  engine::Slider& slider = volumeSlider(card);
  settings.soundvol = &slider;
  engine::bindValueChanged(slider, settings, "setSoundVol");
  steeringButton(*card, "Wheel", {250, 280}, "steering_wheel", settings, "ControllMenuWheel", settings.wheelSteerON,
                 settings.wheelSteerOFF);
  steeringButton(*card, "Arrows", {450, 280}, "arrow_left", settings, "ControllMenuTouch", settings.ArrowSteerON,
                 settings.ArrowSteerOFF);
  steeringButton(*card, "Tilt", {650, 280}, "arrow_up", settings, "ControllMenuTilt", settings.TiltON, settings.TiltOFF);
  label(*card, "QualityLabel", centredAt({130, 410}), {220, 50}, "QUALITY", 30, palette::kText,
        engine::TextAnchor::MiddleLeft);
  qualityButtons(card, settings);
  engine::bindClick(button(*card, "Back", centredAt({110, 530}), {180, 60}, "BACK", palette::kMuted), gm, "OptionMenu");
  // The driving assists' own pages (switches, steering feel, keys), opened over this panel.
  AssistsSettingsPage& assistsPage = buildAssistsSettings(e, root);
  engine::bindClick(button(*card, "Assists", centredAt({770, 530}), {200, 60}, "驾驶辅助", palette::kButton),
                    assistsPage, "OpenAssists");
  settingsRoot.setActive(false);
  return settingsRoot;
}

// Info: version, rights, e-mail and the page buttons with the account-deletion confirmation.
engine::GameObject& buildInfo(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::GameObject& info = dialog(root, "Info", {900, 580}, &card);
  gm.InfomenuObj = &info;
  gm.infoMenuAnim = &popIn(*card);
  label(*card, "Title", centredAt({450, 50}), {500, 60}, "Info", 44);
  gm.infovrTxt = &label(*card, "Version", centredAt({450, 120}), {700, 44}, "", 28);
  label(*card, "Rights", centredAt({450, 170}), {800, 44}, kRightsLine, 26);
  label(*card, "AllRights", centredAt({450, 210}), {800, 40}, "All Rights Reserved", 24);
  engine::Text& email = label(*card, "Email", centredAt({450, 270}), {800, 40}, "", 26);
  auto& emailBridge = email.gameObject().addComponent<EmailManager>();
  emailBridge.EmailNum = &email;
  engine::Button& agreement = button(*card, "UserAgreement", centredAt({180, 370}), {120, 90}, "", palette::kButton);
  icon(agreement.gameObject(), "Icon", centredAt({60, 45}), 56, "check");
  agreement.gameObject().addComponent<UserAgreeMgr>();
  engine::Button& policy =
      button(*card, "PrivacyPolicy", centredAt({210, 370}), {260, 90}, "PRIVACY POLICY", palette::kButton, 26);
  policy.gameObject().addComponent<PolicyManager>();
  engine::Button& more = button(*card, "MoreGames", centredAt({485, 370}), {250, 90}, "更多精彩", palette::kGood, 26);
  more.gameObject().addComponent<MoreGameManager>();
  engine::Button& erase =
      button(*card, "DeleteAccount", centredAt({755, 370}), {250, 90}, "删除账号", palette::kDanger, 26);
  auto& clear = erase.gameObject().addComponent<ClearPackageData>();
  // The confirmation covers the whole card, so nothing else on it can be pressed meanwhile.
  engine::GameObject& pop = fill(*card, "DeletePop");
  addImage(pop, "panel", {0.02f, 0.03f, 0.06f, 0.85f});
  addImage(widget(pop, "Panel", centredAt({450, 300}), {620, 360}), "panel", {0.24f, 0.09f, 0.09f, 1})
      .setRaycastTarget(false);
  label(pop, "Title", centredAt({450, 165}), {560, 50}, "删除账号", 34);
  label(pop, "Text", centredAt({450, 275}), {540, 130},
        "将删除本机上的全部游戏进度、金币、车辆、成就记录和日志，游戏立即回到首次启动的状态。删除后无法恢复，确定删除吗"
        "？",
        24)
      .setWrap(true);
  button(pop, "Yes", centredAt({310, 410}), {220, 76}, "确认删除", palette::kDanger, 28);
  button(pop, "No", centredAt({590, 410}), {220, 76}, "取消", palette::kMuted, 28);
  pop.setActive(false);
  clear.pop = &pop;
  clear.Reset();
  engine::bindClick(button(*card, "Back", centredAt({110, 530}), {180, 60}, "BACK", palette::kMuted), gm, "InfoMenu");
  pop.setSiblingIndex(card->children().size() - 1);  // over the back button too
  info.setActive(false);
  return info;
}

// The exit dialog with its rotating pictures.
engine::GameObject& buildExitDialog(MenuBuild& menu) {
  GameManager& gm = menu.gm;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::GameObject& exitDialog = dialog(root, "ExitDialog", {800, 520}, &card);
  gm.exitMenuObj = &exitDialog;
  gm.exitAnim = &popIn(*card);
  label(*card, "Title", centredAt({400, 50}), {500, 60}, "EXIT", 44);
  struct Picture {
    const char* sprite;
    engine::Color color;
  } pictures[] = {{"car", {0.15f, 0.42f, 0.85f, 1}},
                  {"bus", {0.85f, 0.55f, 0.15f, 1}},
                  {"truck", {0.20f, 0.55f, 0.35f, 1}},
                  {"trophy", {0.55f, 0.25f, 0.70f, 1}},
                  {"star", {0.80f, 0.15f, 0.20f, 1}}};
  engine::Handle<engine::GameObject>* slots[] = {&gm.BgImg1, &gm.BgImg2, &gm.BgImg3, &gm.BgImg4, &gm.BgImg5};
  // Each picture is a small scene: its sky, a sun, a road with its dashes and the vehicle on it.
  for (int i = 0; i < 5; ++i) {
    engine::GameObject& pic = widget(*card, "Picture" + std::to_string(i + 1), centredAt({400, 215}), {600, 220});
    addImage(pic, "rounded", pictures[i].color).setRaycastTarget(false);
    addImage(widget(pic, "Road", centredAt({300, 182}), {600, 56}), "button", {0.16f, 0.17f, 0.2f, 1}).setRaycastTarget(false);
    for (int d = 0; d < 5; ++d)
      addImage(widget(pic, "Dash" + std::to_string(d), centredAt({60.0f + d * 120.0f, 184}), {56, 6}), "button", {0.98f, 0.8f, 0.2f, 1})
          .setRaycastTarget(false);
    icon(pic, "Sun", centredAt({520, 52}), 64, "sun");
    // The vehicles are their own pictures, standing on the road; the others their icons.
    if (i < 3) {
      engine::Image& v = image(pic, "Icon", centredAt({300, 112}), {320, 160}, portraitSprite(i), palette::kText);
      v.setPreserveAspect(true);
      v.setRaycastTarget(false);
    } else {
      icon(pic, "Icon", centredAt({300, 108}), 170, pictures[i].sprite);
    }
    pic.setActive(i == 0);
    *slots[i] = &pic;
  }
  label(*card, "Question", centredAt({400, 360}), {700, 44}, "确定退出游戏吗？", 32);
  engine::Button& quit = button(*card, "Quit", centredAt({230, 440}), {240, 80}, "EXIT", palette::kDanger, 34);
  engine::bindClick(quit, gm, "quietgame");
  engine::bindClick(button(*card, "Cancel", centredAt({570, 440}), {240, 80}, "BACK", palette::kMuted, 34), gm,
                    "cancelMenu");
  exitDialog.setActive(false);
  return exitDialog;
}

// The start prompt and its splash.
engine::GameObject& buildStartPrompt(MenuBuild& menu) {
  engine::Engine& e = menu.e;
  engine::GameObject& root = menu.root;
  engine::GameObject* card = nullptr;
  engine::GameObject& prompt = engine::world::createObject(e, "StartPrompt", &root);
  auto& startPromp = prompt.addComponent<StartPromp>();
  engine::GameObject& splash = dialog(prompt, "Splash", {820, 460}, &card);
  popIn(*card).autoPlay = true;
  label(*card, "Title", centredAt({410, 75}), {700, 80}, kTitleChinese, 60);
  label(*card, "TitleEnglish", centredAt({410, 130}), {700, 36}, kTitleEnglish, 26).setColor({1, 1, 1, 0.8f});
  label(*card, "Welcome", centredAt({410, 210}), {700, 60}, "WELCOME GUEST", 36);
  engine::Handle<engine::GameObject> splashRef(&splash);
  auto closeSplash = [splashRef] {
    if (engine::GameObject* s = splashRef.get()) s->setActive(false);
  };
  engine::Button& skip = button(*card, "Nothanks", centredAt({230, 360}), {240, 80}, "SKIP", palette::kMuted, 34);
  engine::bindClick(skip, startPromp, "Nothanks");
  skip.onClick.addListener(closeSplash);
  engine::Button& go = button(*card, "Yes_sure", centredAt({590, 360}), {240, 80}, "START", palette::kGood, 34);
  engine::bindClick(go, startPromp, "Yes_sure");
  go.onClick.addListener(closeSplash);
  startPromp.splashScreen = &splash;
  return prompt;
}

void buildMenu(engine::Engine& e) {
  // Back from a level of a code: the save and the career's layout are the player's again.
  CustomLevelRun::end();
  SolverDemo::end();
  const MenuContent& content = menuContent();
  Showroom showroom = buildShowroom(e);
  GameManager& gm = buildMenuServices(e, content);
  engine::GameObject& root = canvas(e, "Canvas");
  engine::GameObject& loading = buildLoading(root);
  MenuBuild menu{e, content, gm, root, loading, showroom};

  const HomeCash cash = buildHome(menu);
  buildVehicleSelection(menu);
  buildModeSelection(menu);
  buildCareerLevels(menu);
  buildTimeLevels(menu);
  buildGarage(menu);
  buildCashStore(menu, cash);
  buildSettings(menu);
  buildInfo(menu);
  buildExitDialog(menu);
  buildStartPrompt(menu);

  loading.setSiblingIndex(root.children().size() - 1);

  // The vehicle turns under the home page, and stands still behind anything over it.
  showroom.turntable.turnsUnder = {gm.MainMenuObj};
  for (const char* cover : {"Garage", "CashStore", "Settings", "Info", "ExitDialog", "StartPrompt/Splash", "Loading"})
    if (engine::GameObject* o = root.findChild(cover)) showroom.turntable.stoppedBy.emplace_back(o);
}

}  // namespace

void RegisterMenuTypes() {
  engine::registerType<GameManager>();
  engine::registerType<LevelSelect>();
  engine::registerType<LevelCodePaste>();
  engine::registerType<BestRunButtons>();
  engine::registerType<DailyChallenge>();
  engine::registerType<LevelDemoPick>();
  engine::registerType<ShowLevelStar>();
  engine::registerType<GarageCarItem>();
  engine::registerType<CarSelect>();
  engine::registerType<GarageCamera>();
  engine::registerType<GarageViewer>();
  engine::registerType<ShowroomTurntable>();
  engine::registerType<SoundManager>();
  engine::registerType<AssistsSettingsPage>();
  engine::registerType<SteeringChooser>();
  engine::registerType<StartPromp>();
  engine::registerType<ImageRotationScript>();
  engine::registerType<FuelSysMediator>();
  engine::registerType<FuelSysMetorView>();
  engine::registerType<RoundMetorPart>();
  engine::registerType<SliderMetorPart>();
  engine::registerType<FuelSysFillView>();
  engine::registerType<FuelSysViewFragment>();
  engine::registerType<Purchaser>();
  engine::registerType<RewardedAdPanel>();
  engine::registerType<CommonToast>();
}

// Hands buildMenu over as a function, so the menu is described here under its index and name and
// built when the engine calls it.
void registerMenuScene(engine::Engine& engine) { engine.scenes().registerScene(kMenuSceneIndex, "Menu", buildMenu); }
