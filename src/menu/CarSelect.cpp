/*
 * Runs the vehicle carousel on one index, ID, which picks the model, price, unlock key and power
 * display. onStart restores ID from the preferences; each move then saves it, swaps the model and
 * updates the widgets. Buying and selecting act on the vehicle ID points to at that moment, and
 * the unlock state is read from the preferences each time, not cached.
 */
#include "menu/CarSelect.h"

#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

namespace {
void show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
  if (engine::Text* text = t.get()) text->setText(s);
}
}  // namespace

void CarSelect::reflect(engine::Reflector<CarSelect>& r) {
  r.field("cars", &CarSelect::cars)
      .field("point", &CarSelect::point)
      .field("Values", &CarSelect::Values)
      .field("Lock", &CarSelect::Lock)
      .field("Buy", &CarSelect::Buy)
      .field("Select", &CarSelect::Select)
      .field("Shop", &CarSelect::Shop)
      .field("ID", &CarSelect::ID)
      .field("TotalScore", &CarSelect::TotalScore)
      .field("CarValue", &CarSelect::CarValue)
      .field("CarSelectObj", &CarSelect::CarSelectObj)
      .field("LevelPgObj", &CarSelect::LevelPgObj)
      .field("powerAnim", &CarSelect::powerAnim)
      .field("tempG", &CarSelect::tempG)
      .field("point2", &CarSelect::point2)
      .handler("NextCar", &CarSelect::NextCar)
      .handler("PrevCar", &CarSelect::PrevCar)
      .handler("SelectCar", &CarSelect::SelectCar)
      .handler("BuyCar", &CarSelect::BuyCar)
      .handler("showPowerOnStart", &CarSelect::showPowerOnStart);
}

// Only the exact value 3 counts as unlocked; any other stored number leaves the vehicle locked.
bool CarSelect::Unlocked() const { return PlayerPrefs::GetInt(PrefKeys::CarUnlocked(ID)) == kUnlocked; }

int CarSelect::Value() const {
  // An index without an entry in the price list gives 0, which is then both the price displayed
  // and the one BuyCar compares.
  return ID >= 0 && ID < static_cast<int>(Values.size()) ? Values[static_cast<size_t>(ID)] : 0;
}

void CarSelect::ShowCar() {
  if (ID < 0 || ID >= static_cast<int>(cars.size())) return;
  engine::GameObject* model = engine::instantiate(cars[static_cast<size_t>(ID)]);
  if (!model) return;
  // Without a placement point the copy stays where instantiate put it.
  if (engine::GameObject* p = point.get()) {
    model->transform().setPosition(p->transform().position());
    model->transform().setRotation(p->transform().rotation());
  }
  tempG = model;
}

void CarSelect::onStart() {
  // Comes before the reads below because the first run is what unlocks vehicle 0.
  GameState::RunCarouselFirstRun();
  // A chosen vehicle the carousel does not have (a garage extra) shows the first model.
  ID = GameState::ReadIndex(PrefKeys::CarID, std::max<int>(1, static_cast<int>(cars.size())));
  ShowCar();
  setText(TotalScore, GameFormat::Int(PlayerPrefs::GetInt(PrefKeys::Coins)));
  setText(CarValue, GameFormat::Int(Value()));
  const bool unlocked = Unlocked();
  show(Lock, !unlocked);
  show(Buy, !unlocked);
}

void CarSelect::Step(int delta) {
  const int last = static_cast<int>(cars.size()) - 1;
  // The carousel stops at its ends. With three cars, last is 2, so a further NextCar keeps ID at 2
  // but still replaces the model with a fresh copy.
  if (delta > 0 && ID < last) ++ID;
  if (delta < 0 && ID > 0) --ID;
  PlayerPrefs::SetInt(PrefKeys::CarID, ID);
  // The model shown: the first "Player" not already on its way out, so that two moves within
  // one frame still leave a single model.
  for (engine::GameObject* model : engine::world::findAllWithTag("Player"))
    if (!model->isDestroyPending()) {
      engine::destroy(*model);
      break;
    }
  // Must follow the removal above: the new copy is expected to carry the same tag, so the search
  // could otherwise pick it.
  ShowCar();
  const bool unlocked = Unlocked();
  show(Lock, !unlocked);
  show(Buy, !unlocked);
  show(Select, unlocked);
  showPowerOnStart();
  setText(CarValue, GameFormat::Int(Value()));
}

void CarSelect::NextCar() { Step(+1); }
void CarSelect::PrevCar() { Step(-1); }

void CarSelect::showPowerOnStart() {
  // Every display is switched off first, so an index without one leaves none showing.
  for (const auto& a : powerAnim)
    if (engine::UiTween* t = a.get()) t->gameObject().setActive(false);
  if (ID < 0 || ID >= static_cast<int>(powerAnim.size())) return;
  if (engine::UiTween* t = powerAnim[static_cast<size_t>(ID)].get()) {
    t->gameObject().setActive(true);
    t->restart();
  }
}

void CarSelect::SelectCar() {
  // A locked vehicle keeps the player on this page.
  if (!Unlocked()) return;
  PlayerPrefs::SetInt(PrefKeys::CarID, ID);
  show(CarSelectObj, false);
  show(LevelPgObj, true);
}

void CarSelect::BuyCar() {
  const int coins = PlayerPrefs::GetInt(PrefKeys::Coins);
  // A balance equal to the price is enough: 300 coins buy a vehicle priced 300 and leave 0, while
  // 299 open the shop and change no saved value.
  if (coins < Value()) {
    show(Shop, true);
    return;
  }
  PlayerPrefs::SetInt(PrefKeys::CarUnlocked(ID), kUnlocked);
  PlayerPrefs::SetInt(PrefKeys::Coins, coins - Value());
  show(Lock, false);
  show(Buy, false);
  show(Select, true);
  setText(TotalScore, GameFormat::Int(PlayerPrefs::GetInt(PrefKeys::Coins)));
}
