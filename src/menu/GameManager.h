#pragma once
// GameManager: drives the menu scene (build index 0).
//
// It moves the player between the panels — home, vehicle selection, mode selection, the career
// and time-challenge level pages (these replace one another) and the garage, cash store,
// settings, info panel and exit dialog (these open on top of what is shown) — with their panel
// animations, requests an advert placement at most transitions, keeps the coin counters up to
// date, writes the first-run defaults, buys and chooses vehicles (VehicleSel) and reacts to the
// return from a level. Every public method without a return value is a button handler.
//
// On creation: screen 1280 x 720 full screen, camera aspect 16:9, first-run defaults when
// "FirstRun" is not 3, audio listener un-paused. On the first frame: coin counters, the level
// flags cleared, the version line, chart_Ads on the way back from a level, LaunchAD (every time
// the menu starts), player name and avatars, vehicle markers and garage entries.
// Every frame: the back key closes the top panel (or opens the exit dialog on home).
//
// Vehicle prices: the bus 40000 and the truck 80000 "Tcoins", bought at a balance equal to the
// price; a garage extra needs a balance above its price. A purchase that cannot be paid opens
// the cash store.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class GarageCarItem;

namespace engine {
class Image;
class Text;
class UiTween;
}  // namespace engine

class GameManager : public engine::Behaviour {
  SPOTON_COMPONENT(GameManager, engine::Behaviour)

 public:
  enum class MenuMode { MainMenu = 0, CarSelection = 1, LevelSelection = 2, ModeSelection = 3, Garage = 4 };

  using ObjectRef = engine::Handle<engine::GameObject>;
  using AnimRef = engine::Handle<engine::UiTween>;
  using TextRef = engine::Handle<engine::Text>;
  using ImageRef = engine::Handle<engine::Image>;

  static constexpr int kBusPrice = 40000;
  static constexpr int kTruckPrice = 80000;

  int startingScore = 200;  // "Coins" on first run

  // The panels.
  ObjectRef exitMenuObj, cashStoreObj, soundMenuObj, MainMenuObj, SelectionMenuObj, ModeObj, LevelPageObj,
      LevelPageObjTIME, GarageObj, InfomenuObj;
  // Their animations.
  std::vector<AnimRef> homeAnim, carSelAnim, levelAnim, levelAnimTIME, modeAnim, GarageAnim;
  AnimRef exitAnim, soundAnim, cashStoreAnim, infoMenuAnim;
  // Coin counters ("Tcoins").
  TextRef TotalCoins, ModeCoinsTxt, LevPageTxt, FreeModeCoinsTxt, GarageCoinsTxt;
  // Vehicles: lock covers of the bus and truck (shown while not owned), the chosen-vehicle
  // markers of car, bus and truck, and the garage extras.
  std::vector<ObjectRef> tohideObjsBus2, tohideObjsTruck;
  ObjectRef Sel1, Sel2, Sel3;
  std::vector<engine::Handle<GarageCarItem>> extraCarItem;
  // Player name and avatars.
  std::string UserName;
  TextRef userTxtHome, userTxtSelection, userTxtPlayMode;
  ImageRef profileIMG, profileIMG2, profileIMG3, profileIMG4, profileIMG5, profileIMG6;
  std::string profileSP;  // the avatar sprite
  int xx = 1280, yy = 720;
  // The five pictures of the exit dialog and the one shown.
  ObjectRef BgImg1, BgImg2, BgImg3, BgImg4, BgImg5;
  int rang = 1;
  TextRef infovrTxt;  // version line of the info panel
  MenuMode HomeMode = MenuMode::MainMenu;

  // ---- button handlers ---------------------------------------------------------------------
  void HometoSelMenu();
  void SeltoHomeMenu();
  void SeltoModelMenu();
  void ModetoSelMenu();
  void SeltoLevelMenu();
  void SeltoLevelMenuTIME();
  void LeveltoSelMenu();
  void LevelTIMEtoSelMenu();
  void GotoGarageMenu();
  void GaragetoBackMenu();
  void CashStoreShow();
  void CashStoreHide();
  void OptionMenu();
  void InfoMenu();
  void ExitMenu();
  void cancelMenu();
  void quietgame();
  void SetExitAds();
  void SetMode(int mode);
  void FreeMode(int weather);
  void LoadLevel(int index);
  void VehicleSel(int index);
  void ShowMyAchievment();
  // No effect.
  void showCustomization() {}
  void showPrivacyMenu() {}
  void MoreApp() {}
  void GameAds1() {}

  // The first-frame step that shows the stored vehicle state: markers, bus and truck lock
  // covers, garage entries.
  void RefreshVehicleMarkers();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void SetCoinTexts();
  void SetMarkers();
  void ShowMarker(int carId);
  void openLevelPage(const ObjectRef& page, const std::vector<AnimRef>& anim);
  void leaveLevelPage(const ObjectRef& page, const std::vector<AnimRef>& anim);
};
