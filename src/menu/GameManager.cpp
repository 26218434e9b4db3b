/*
 * Runs the menu as a set of panels switched on and off by button handlers, with the panels' own
 * active flags as the state that the back key reads. Small helpers wrap the handles and advert
 * singletons and skip empty ones, so a handler runs through even when the scene lacks an object.
 * Coins, ownership and the chosen vehicle live in PlayerPrefs, not in members: VehicleSel writes
 * them, and the markers, lock covers and counters are redrawn from the stored values. onCreate
 * prepares screen and stored defaults before onStart fills the page from them.
 */
#include "menu/GameManager.h"

#include "ads/ADManager.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "assists/AssistsSettingsPage.h"
#include "economy/FuelSysFillView.h"
#include "level/LevelManager.h"
#include "level/SoundController.h"
#include "localization/ChineseLocalization.h"
#include "menu/GarageCarItem.h"
#include "platform/app/application.h"
#include "platform/app/camera.h"
#include "platform/app/random.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

namespace {

constexpr float kMenuAspect = 1.7777778f;

// Passes no callback, so the calling transition goes on whatever becomes of the advert.
// SeltoModelMenu calls ShowAD itself because its page change has to run from the callback.
void request(ADName name) { ADManager::ShowAD(name, {}, {}, false); }
void click() { SoundController::Play(&SoundController::PlayButtonClickSound); }
void back() { SoundController::Play(&SoundController::playBackSound); }

void show(const GameManager::ObjectRef& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}
// Reads the object's own active flag, not that of its parents. An empty handle counts as hidden,
// which lets the back-key chain move on to the next panel.
bool shown(const GameManager::ObjectRef& o) {
  engine::GameObject* g = o.get();
  return g && g->activeSelf();
}
void backwards(const GameManager::AnimRef& a) {
  if (engine::UiTween* t = a.get()) t->playBackwards();
}
void restart(const GameManager::AnimRef& a) {
  if (engine::UiTween* t = a.get()) t->restart();
}
void backwards(const std::vector<GameManager::AnimRef>& list) {
  for (const auto& a : list) backwards(a);
}
void restart(const std::vector<GameManager::AnimRef>& list) {
  for (const auto& a : list) restart(a);
}

template <class F>
void withAdMob(F f) {
  // The instance is looked up anew on each call, so f runs only while the manager exists and is
  // skipped otherwise.
  if (adMobManager* a = adMobManager::myAdmobInstance.get()) f(*a);
}
void showChartAds() {
  if (chart_Ads* c = chart_Ads::chart_AdsInstance.get()) c->ShowAds();
}

int coins() { return PlayerPrefs::GetInt(PrefKeys::Tcoins); }

}  // namespace

// The quoted strings are the names the reflector knows, so renaming a C++ member is harmless while
// changing its string breaks whatever refers to it. The handlers with empty bodies are registered
// too, which keeps their names resolvable.
void GameManager::reflect(engine::Reflector<GameManager>& r) {
  r.field("startingScore", &GameManager::startingScore)
      .field("exitMenuObj", &GameManager::exitMenuObj)
      .field("cashStoreObj", &GameManager::cashStoreObj)
      .field("soundMenuObj", &GameManager::soundMenuObj)
      .field("MainMenuObj", &GameManager::MainMenuObj)
      .field("SelectionMenuObj", &GameManager::SelectionMenuObj)
      .field("ModeObj", &GameManager::ModeObj)
      .field("LevelPageObj", &GameManager::LevelPageObj)
      .field("LevelPageObjTIME", &GameManager::LevelPageObjTIME)
      .field("GarageObj", &GameManager::GarageObj)
      .field("InfomenuObj", &GameManager::InfomenuObj)
      .field("homeAnim", &GameManager::homeAnim)
      .field("carSelAnim", &GameManager::carSelAnim)
      .field("levelAnim", &GameManager::levelAnim)
      .field("levelAnimTIME", &GameManager::levelAnimTIME)
      .field("modeAnim", &GameManager::modeAnim)
      .field("GarageAnim", &GameManager::GarageAnim)
      .field("exitAnim", &GameManager::exitAnim)
      .field("soundAnim", &GameManager::soundAnim)
      .field("cashStoreAnim", &GameManager::cashStoreAnim)
      .field("infoMenuAnim", &GameManager::infoMenuAnim)
      .field("TotalCoins", &GameManager::TotalCoins)
      .field("ModeCoinsTxt", &GameManager::ModeCoinsTxt)
      .field("LevPageTxt", &GameManager::LevPageTxt)
      .field("FreeModeCoinsTxt", &GameManager::FreeModeCoinsTxt)
      .field("GarageCoinsTxt", &GameManager::GarageCoinsTxt)
      .field("tohideObjsBus2", &GameManager::tohideObjsBus2)
      .field("tohideObjsTruck", &GameManager::tohideObjsTruck)
      .field("Sel1", &GameManager::Sel1)
      .field("Sel2", &GameManager::Sel2)
      .field("Sel3", &GameManager::Sel3)
      .field("extraCarItem", &GameManager::extraCarItem)
      .field("UserName", &GameManager::UserName)
      .field("userTxtHome", &GameManager::userTxtHome)
      .field("userTxtSelection", &GameManager::userTxtSelection)
      .field("userTxtPlayMode", &GameManager::userTxtPlayMode)
      .field("profileIMG", &GameManager::profileIMG)
      .field("profileIMG2", &GameManager::profileIMG2)
      .field("profileIMG3", &GameManager::profileIMG3)
      .field("profileIMG4", &GameManager::profileIMG4)
      .field("profileIMG5", &GameManager::profileIMG5)
      .field("profileIMG6", &GameManager::profileIMG6)
      .field("profileSP", &GameManager::profileSP)
      .field("xx", &GameManager::xx)
      .field("yy", &GameManager::yy)
      .field("BgImg1", &GameManager::BgImg1)
      .field("BgImg2", &GameManager::BgImg2)
      .field("BgImg3", &GameManager::BgImg3)
      .field("BgImg4", &GameManager::BgImg4)
      .field("BgImg5", &GameManager::BgImg5)
      .field("rang", &GameManager::rang)
      .field("infovrTxt", &GameManager::infovrTxt)
      .field("HomeMode", &GameManager::HomeMode)
      .handler("HometoSelMenu", &GameManager::HometoSelMenu)
      .handler("SeltoHomeMenu", &GameManager::SeltoHomeMenu)
      .handler("SeltoModelMenu", &GameManager::SeltoModelMenu)
      .handler("ModetoSelMenu", &GameManager::ModetoSelMenu)
      .handler("SeltoLevelMenu", &GameManager::SeltoLevelMenu)
      .handler("SeltoLevelMenuTIME", &GameManager::SeltoLevelMenuTIME)
      .handler("LeveltoSelMenu", &GameManager::LeveltoSelMenu)
      .handler("LevelTIMEtoSelMenu", &GameManager::LevelTIMEtoSelMenu)
      .handler("GotoGarageMenu", &GameManager::GotoGarageMenu)
      .handler("GaragetoBackMenu", &GameManager::GaragetoBackMenu)
      .handler("CashStoreShow", &GameManager::CashStoreShow)
      .handler("CashStoreHide", &GameManager::CashStoreHide)
      .handler("OptionMenu", &GameManager::OptionMenu)
      .handler("InfoMenu", &GameManager::InfoMenu)
      .handler("ExitMenu", &GameManager::ExitMenu)
      .handler("cancelMenu", &GameManager::cancelMenu)
      .handler("quietgame", &GameManager::quietgame)
      .handler("SetExitAds", &GameManager::SetExitAds)
      .handler("SetMode", &GameManager::SetMode)
      .handler("FreeMode", &GameManager::FreeMode)
      .handler("LoadLevel", &GameManager::LoadLevel)
      .handler("VehicleSel", &GameManager::VehicleSel)
      .handler("ShowMyAchievment", &GameManager::ShowMyAchievment)
      .handler("showCustomization", &GameManager::showCustomization)
      .handler("showPrivacyMenu", &GameManager::showPrivacyMenu)
      .handler("MoreApp", &GameManager::MoreApp)
      .handler("GameAds1", &GameManager::GameAds1)
      .handler("RefreshVehicleMarkers", &GameManager::RefreshVehicleMarkers);
}

// ---- life-cycle ----------------------------------------------------------------------------

void GameManager::onCreate() {
  // The size comes from reflected fields, so 1280 x 720 is only the default. The aspect set next
  // is a constant and does not follow xx and yy when they change.
  engine::Screen::setResolution(xx, yy, true);
  if (engine::Camera* cam = engine::Camera::main()) cam->setAspect(kMenuAspect);
  // Runs before the stored quality is read below, so that any default it writes is already in
  // place.
  GameState::RunFirstRun(startingScore);
  // The graphics level chosen in the settings holds in every run, not only in the one it was
  // chosen in (the settings panel shows the stored one). A value no level has is left alone.
  if (const int quality = PlayerPrefs::GetInt(PrefKeys::Quality); quality >= 0 && quality <= 5)
    engine::QualitySettings::setQualityLevel(quality, false);
  engine::AudioListener::setPause(false);
}

void GameManager::onStart() {
  SetCoinTexts();
  LevelManager::isFromLevelComptNext = false;
  LevelManager::isFromLevelComptRetry = false;
  if (engine::Text* t = infovrTxt.get()) t->setText(ChineseLocalization::FormatVersion(engine::Application::version()));
  // Tested before it is cleared, so the advert shows once per return from a level and not at the
  // next menu start. The Next and Retry flags above are cleared without being looked at.
  if (LevelManager::isFromLevelComptHome) {
    showChartAds();
    LevelManager::isFromLevelComptHome = false;
  }
  request(ADName::LaunchAD);
  // Replaces whatever value the field held before, so it must come ahead of the loop that copies
  // it into the three texts.
  UserName = "玩家";
  for (const TextRef* t : {&userTxtHome, &userTxtSelection, &userTxtPlayMode})
    if (engine::Text* text = t->get()) text->setText(UserName);
  for (const ImageRef* i : {&profileIMG, &profileIMG2, &profileIMG3, &profileIMG4, &profileIMG5, &profileIMG6})
    if (engine::Image* img = i->get()) img->setSprite(profileSP);
  RefreshVehicleMarkers();
}

void GameManager::onUpdate() {
  // One press closes at most one panel, because the tests form a single else-if chain. Panels that
  // open over others must be tested before the ones beneath: with the garage open over vehicle
  // selection both are active, and testing SelectionMenuObj first would go home and leave the
  // garage showing. A new overlay therefore belongs above the pages it can cover.
  if (engine::Input::getKeyUp(engine::Input::kBackKey)) {
    // The refill panel opens over whichever panel holds the fuel gauge, so it closes first.
    FuelSysFillView* refill = engine::world::findObjectOfType<FuelSysFillView>();
    // The assists and keys pages lie over the settings panel they are opened from: the key is
    // theirs first.
    AssistsSettingsPage* assists = engine::world::findObjectOfType<AssistsSettingsPage>(true);
    if (assists && assists->back()) {
      // Taken by the page on top.
    } else if (refill) {
      refill->OnClosePress();
    } else if (shown(cashStoreObj)) {
      CashStoreHide();
    } else if (shown(soundMenuObj)) {
      // OptionMenu is a toggle. It is reached here only while the panel is shown, so it closes it;
      // the same holds for InfoMenu below.
      OptionMenu();
    } else if (shown(exitMenuObj)) {
      cancelMenu();
    } else if (shown(InfomenuObj)) {
      InfoMenu();
    } else if (shown(GarageObj)) {
      GaragetoBackMenu();
    } else if (shown(SelectionMenuObj)) {
      SeltoHomeMenu();
    } else if (shown(ModeObj)) {
      ModetoSelMenu();
    } else if (shown(LevelPageObj)) {
      LeveltoSelMenu();
    } else if (shown(LevelPageObjTIME)) {
      LevelTIMEtoSelMenu();
    } else {
      // Unlike ExitMenu: the picture shown last stays and no advert is requested.
      show(exitMenuObj, true);
      restart(exitAnim);
      show(MainMenuObj, false);
    }
  }
  // Rewritten every frame, so a purchase or reward appears on all counters without the code that
  // changed the balance having to notify this class.
  SetCoinTexts();
}

void GameManager::SetCoinTexts() {
  const std::string text = GameFormat::Int(coins());
  for (const TextRef* t : {&TotalCoins, &ModeCoinsTxt, &LevPageTxt, &FreeModeCoinsTxt, &GarageCoinsTxt})
    if (engine::Text* txt = t->get()) txt->setText(text);
}

// ---- transitions -----------------------------------------------------------------------------

void GameManager::HometoSelMenu() {
  backwards(homeAnim);
  show(MainMenuObj, false);
  show(SelectionMenuObj, true);
  request(ADName::LevelSelectAD);
  restart(carSelAnim);
  // Only records the page. The back key goes by the active panels instead, and the garage, store,
  // settings, info and exit handlers leave this value as it was.
  HomeMode = MenuMode::CarSelection;
  withAdMob([](adMobManager& a) { a.ShowInterAdPlay(); });
  withAdMob([](adMobManager& a) { a.LoadBanner1(); });
  withAdMob([](adMobManager& a) { a.showBannerView1(); });
  click();
}

void GameManager::SeltoHomeMenu() {
  // The banner goes with the vehicle selection page: HometoSelMenu and leaveLevelPage load and
  // show it, while this method, openLevelPage and FreeMode hide it. The mode page's transitions do
  // not touch it.
  withAdMob([](adMobManager& a) { a.hideBannerView1(); });
  backwards(carSelAnim);
  show(SelectionMenuObj, false);
  show(MainMenuObj, true);
  HomeMode = MenuMode::MainMenu;
  restart(homeAnim);
  back();
}

void GameManager::SeltoModelMenu() {
  // The callback may run after this object is gone, so it holds a handle instead of this and
  // returns when the handle is empty.
  engine::Handle<GameManager> self(this);
  // Everything that changes the page sits inside the callback, so vehicle selection stays up until
  // ShowAD calls it.
  ADManager::ShowAD(
      ADName::FreeModeVideo,
      [self] {
        GameManager* g = self.get();
        if (!g) return;
        backwards(g->carSelAnim);
        show(g->SelectionMenuObj, false);
        show(g->ModeObj, true);
        // Restarts every animation but the last: with three entries, indices 0 and 1. Writing i +
        // 1 < size() also copes with an empty list, where size() - 1 would wrap round to a huge
        // unsigned number. ModetoSelMenu plays the whole list backwards, the last one included.
        for (size_t i = 0; i + 1 < g->modeAnim.size(); ++i) restart(g->modeAnim[i]);
        g->HomeMode = MenuMode::ModeSelection;
        click();
      },
      {}, false);
}

void GameManager::ModetoSelMenu() {
  backwards(modeAnim);
  show(ModeObj, false);
  show(SelectionMenuObj, true);
  restart(carSelAnim);
  HomeMode = MenuMode::CarSelection;
  click();
}

void GameManager::SeltoLevelMenu() { openLevelPage(LevelPageObj, levelAnim); }
void GameManager::SeltoLevelMenuTIME() { openLevelPage(LevelPageObjTIME, levelAnimTIME); }
void GameManager::LeveltoSelMenu() { leaveLevelPage(LevelPageObj, levelAnim); }
void GameManager::LevelTIMEtoSelMenu() { leaveLevelPage(LevelPageObjTIME, levelAnimTIME); }

// The career and time-challenge pages open and close the same way.
void GameManager::openLevelPage(const ObjectRef& page, const std::vector<AnimRef>& anim) {
  withAdMob([](adMobManager& a) { a.hideBannerView1(); });
  backwards(carSelAnim);
  show(SelectionMenuObj, false);
  show(page, true);
  // A plain request, unlike SeltoModelMenu: the page is already switched and does not wait for the
  // advert.
  request(ADName::LevelSelectAD);
  restart(anim);
  HomeMode = MenuMode::LevelSelection;
  click();
}

void GameManager::leaveLevelPage(const ObjectRef& page, const std::vector<AnimRef>& anim) {
  withAdMob([](adMobManager& a) { a.LoadBanner1(); });
  withAdMob([](adMobManager& a) { a.showBannerView1(); });
  backwards(anim);
  show(page, false);
  show(SelectionMenuObj, true);
  restart(carSelAnim);
  back();
  showChartAds();
  request(ADName::LevelSelectAD);
  HomeMode = MenuMode::CarSelection;
}

void GameManager::GotoGarageMenu() {
  // The page beneath stays active, which is why GaragetoBackMenu only has to hide the garage and
  // restores nothing.
  show(GarageObj, true);
  request(ADName::GarageAD);
  restart(GarageAnim);
  click();
}

void GameManager::GaragetoBackMenu() {
  backwards(GarageAnim);
  show(GarageObj, false);
  back();
}

void GameManager::CashStoreShow() {
  // Besides being a button handler, this is where VehicleSel ends when the balance is too low.
  show(cashStoreObj, true);
  request(ADName::ShopPageAD);
  restart(cashStoreAnim);
  click();
}

void GameManager::CashStoreHide() {
  show(cashStoreObj, false);
  backwards(cashStoreAnim);
  back();
}

void GameManager::OptionMenu() {
  // An empty handle skips the toggle but still gives the click sound. The advert is requested on
  // opening only.
  if (soundMenuObj) {
    if (shown(soundMenuObj)) {
      show(soundMenuObj, false);
      backwards(soundAnim);
    } else {
      show(soundMenuObj, true);
      request(ADName::OptionAD);
      restart(soundAnim);
    }
  }
  click();
}

void GameManager::InfoMenu() {
  if (shown(InfomenuObj)) {
    show(InfomenuObj, false);
    backwards(infoMenuAnim);
  } else {
    show(InfomenuObj, true);
    request(ADName::InfoAD);
    restart(infoMenuAnim);
  }
}

void GameManager::ExitMenu() {
  if (exitMenuObj) {
    // Picks the picture before the dialog is shown, so the dialog does not open with the previous
    // one.
    SetExitAds();
    show(exitMenuObj, true);
    request(ADName::EnterLevelAD);
    restart(exitAnim);
    show(MainMenuObj, false);
  }
  click();
}

void GameManager::cancelMenu() {
  if (exitMenuObj) {
    show(exitMenuObj, false);
    backwards(exitAnim);
    // Both ways of opening the dialog hide the home panel, so cancelling has to bring it back.
    show(MainMenuObj, true);
  }
  back();
}

void GameManager::quietgame() {
  back();
  engine::Application::quit();
}

void GameManager::SetExitAds() {
  rang = engine::Random::range(1, 6);
  engine::Log::info("rang" + GameFormat::Int(rang));
  const ObjectRef* pictures[] = {&BgImg1, &BgImg2, &BgImg3, &BgImg4, &BgImg5};
  // rang counts from 1 and the array from 0: a rang of 3 switches on pictures[2], which is BgImg3,
  // and switches the other four off. Adding a picture means changing the array, this bound and the
  // random range together.
  for (int i = 0; i < 5; ++i) show(*pictures[i], i + 1 == rang);
}

void GameManager::SetMode(int mode) {
  PlayerPrefs::SetInt(PrefKeys::Mode, mode);
  click();
}

void GameManager::FreeMode(int weather) {
  withAdMob([](adMobManager& a) { a.hideBannerView1(); });
  request(ADName::FreeModeVideo);
  // Weather 2 and 3 map crosswise to scenes 3 and 2, while 1 maps to 1. Any other weather gives
  // -1, and then no scene is loaded, although the banner is already hidden and the advert
  // requested.
  int scene = weather == 1 ? 1 : weather == 2 ? 3 : weather == 3 ? 2 : -1;
  if (scene > 0) engine::world::scenes().loadScene(scene);
}

void GameManager::LoadLevel(int index) {
  request(ADName::EnterLevelAD);
  // The index goes to the scene loader unchanged, so the button must supply the scene index
  // itself, not a level number counted within a page.
  engine::world::scenes().loadScene(index);
}

void GameManager::ShowMyAchievment() { engine::Log::info("Achievements not supported in single-player mode."); }

// ---- vehicles ------------------------------------------------------------------------------------

void GameManager::VehicleSel(int index) {
  back();
  // Shared by bus and truck, with three outcomes: an owned vehicle is chosen for free, an
  // affordable one is paid for and chosen at once, and anything else opens the cash store and
  // leaves CarID alone. The covers are hidden in the first two cases.
  auto buyOrChoose = [this](int id, int price, std::string_view boughtKey, const std::vector<ObjectRef>& covers) {
    const bool owned = PlayerPrefs::GetInt(boughtKey) == 1;
    // An exact balance is enough. For the bus, 40000 coins buy it and leave 0, while 39999 fall to
    // the next branch, since 39999 <= 40000 - 1. The two coin tests are exact opposites for whole
    // numbers, so no balance slips between them.
    if (coins() >= price && !owned) {
      PlayerPrefs::SetInt(PrefKeys::CarID, id);
      PlayerPrefs::SetInt(boughtKey, 1);
      // The balance is read again here and reduced only once ownership is known to be new: 45000
      // coins less 40000 store 5000. The single Save() further down comes after all three writes,
      // so choice, ownership and payment are saved together.
      PlayerPrefs::SetInt(PrefKeys::Tcoins, coins() - price);
      for (const auto& c : covers) show(c, false);
      PlayerPrefs::Save();
    } else if (coins() <= price - 1 && !owned) {
      CashStoreShow();
    } else if (owned) {
      PlayerPrefs::SetInt(PrefKeys::CarID, id);
      for (const auto& c : covers) show(c, false);
      PlayerPrefs::Save();
    }
  };
  if (index == 2) buyOrChoose(2, kTruckPrice, PrefKeys::TruckBuy, tohideObjsTruck);
  if (index == 1) buyOrChoose(1, kBusPrice, PrefKeys::BusBuy, tohideObjsBus2);
  // Vehicle 0 has neither a price nor an ownership key, so it can be chosen at any time.
  if (index == 0) {
    PlayerPrefs::SetInt(PrefKeys::CarID, 0);
    PlayerPrefs::Save();
  }
  SetMarkers();
  for (const auto& h : extraCarItem) {
    GarageCarItem* item = h.get();
    // Skips empty handles and entries for other vehicles. The ids handled above are 0 to 2 and the
    // extras start at 3, so one index takes only one of the two routes as long as the extras keep
    // to that range.
    if (!item || item->carID != index) continue;
    if (item->CarBought()) {
      PlayerPrefs::SetInt(PrefKeys::CarID, index);
      PlayerPrefs::Save();
    } else if (item->price < coins()) {
      item->CarBought(true);
      PlayerPrefs::SetInt(PrefKeys::CarID, index);
      PlayerPrefs::SetInt(PrefKeys::Tcoins, coins() - item->price);
      PlayerPrefs::Save();
    } else {
      CashStoreShow();
    }
  }
  // Every entry is redrawn, not just the one pressed, because the vehicle chosen before has to
  // lose its frame.
  for (const auto& h : extraCarItem)
    if (GarageCarItem* item = h.get()) item->UpdateItem();
}

void GameManager::SetMarkers() { ShowMarker(PlayerPrefs::GetInt(PrefKeys::CarID)); }

// Exactly one marker is on for ids 0 to 2. For an extra's id all three go off, and the frame drawn
// by GarageCarItem takes over.
void GameManager::ShowMarker(int carId) {
  show(Sel1, carId == 0);
  show(Sel2, carId == 1);
  show(Sel3, carId == 2);
}

void GameManager::RefreshVehicleMarkers() {
  SetMarkers();
  // Covers are only ever hidden here, never shown, so a vehicle that is not owned keeps the cover
  // state the scene gave it.
  if (PlayerPrefs::GetInt(PrefKeys::BusBuy) == 1)
    for (const auto& c : tohideObjsBus2) show(c, false);
  if (PlayerPrefs::GetInt(PrefKeys::TruckBuy) == 1)
    for (const auto& c : tohideObjsTruck) show(c, false);
  for (const auto& h : extraCarItem)
    if (GarageCarItem* item = h.get()) item->UpdateItem();
}
