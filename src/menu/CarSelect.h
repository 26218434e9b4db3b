#pragma once
// CarSelect: a vehicle carousel that shows one vehicle model at a time, with its own price
// list `Values` and its own wallet "Coins" (separate from the "Tcoins" cash of the menu).
// A carousel vehicle n is unlocked when the key "Car" + n is 3 ("Car0" from the first run).
//
// The models are object templates expected to carry the tag "Player": moving on destroys the
// object tagged "Player" (the model shown) and places a fresh copy at `point`. Moving also
// writes "CarID", so a carousel belongs in a scene whose vehicle ids match its index.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
class UiTween;
}  // namespace engine

class CarSelect : public engine::Behaviour {
  SPOTON_COMPONENT(CarSelect, engine::Behaviour)

 public:
  static constexpr int kUnlocked = 3;

  std::vector<std::string> cars;  // object template of the model per carousel index
  engine::Handle<engine::GameObject> point;  // where the model is placed (position and rotation)
  std::vector<int> Values;        // price of each carousel vehicle in "Coins"
  engine::Handle<engine::GameObject> Lock, Buy, Select;
  engine::Handle<engine::GameObject> Shop;  // shown when the balance is too small
  engine::Handle<engine::Text> TotalScore, CarValue;
  engine::Handle<engine::GameObject> CarSelectObj, LevelPgObj;
  std::vector<engine::Handle<engine::UiTween>> powerAnim;  // one power display per index
  engine::Handle<engine::GameObject> point2;  // on the scene, used by nothing

  void NextCar();
  void PrevCar();
  void SelectCar();
  void BuyCar();
  void showPowerOnStart();

  int CurrentIndex() const { return ID; }

  void onStart() override;

 private:
  void ShowCar();
  bool Unlocked() const;
  int Value() const;
  void Step(int delta);

  int ID = 0;
  engine::Handle<engine::GameObject> tempG;
};
