#pragma once
// GarageCarItem: one extra vehicle of the garage (vehicle ids 3 and up), with its price, its
// lock covers (shown while not owned) and its chosen-vehicle frame. Buying and choosing go
// through GameManager::VehicleSel; the item only shows the stored state.
//
// Ownership is the key "Car" + id + "_Bought" = 1 (Car3_Bought); the chosen vehicle is "CarID".
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class GarageCarItem : public engine::Behaviour {
  SPOTON_COMPONENT(GarageCarItem, engine::Behaviour)

 public:
  int carID = 3;
  int price = 0;  // in "Tcoins"
  engine::Handle<engine::GameObject> selectFrame;
  std::vector<engine::Handle<engine::GameObject>> lockHides;
  engine::Handle<engine::Text> priceText;

  int CarID() const { return carID; }
  int Price() const { return price; }
  bool CarBought() const;
  // Stores 1 or 0 and saves the store at once.
  void CarBought(bool bought);
  bool CarChosen() const;

  // Price text, lock covers and frame from the stored state.
  void UpdateItem();
};
