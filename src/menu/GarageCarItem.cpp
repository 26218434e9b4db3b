/*
 * Reads ownership and choice from the preferences on every call and keeps no copy, so UpdateItem
 * has to run again after a purchase or a new choice before the covers and the frame follow.
 */
#include "menu/GarageCarItem.h"

#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "state/GameFormat.h"
#include "state/PrefKeys.h"

void GarageCarItem::reflect(engine::Reflector<GarageCarItem>& r) {
  r.field("carID", &GarageCarItem::carID)
      .field("price", &GarageCarItem::price)
      .field("selectFrame", &GarageCarItem::selectFrame)
      .field("lockHides", &GarageCarItem::lockHides)
      .field("priceText", &GarageCarItem::priceText)
      .field("CarBought", [](const GarageCarItem& g) { return g.CarBought(); })
      .field("CarChosen", [](const GarageCarItem& g) { return g.CarChosen(); })
      .handler("UpdateItem", &GarageCarItem::UpdateItem);
}

// Only a stored 1 counts as owned; a missing key reads as 0.
bool GarageCarItem::CarBought() const { return PlayerPrefs::GetInt(PrefKeys::CarBought(carID), 0) == 1; }

void GarageCarItem::CarBought(bool bought) {
  PlayerPrefs::SetInt(PrefKeys::CarBought(carID), bought ? 1 : 0);
  PlayerPrefs::Save();
}

// With no choice stored the id reads as 0, so an item with id 3 or above is not marked chosen.
bool GarageCarItem::CarChosen() const { return PlayerPrefs::GetInt(PrefKeys::CarID, 0) == carID; }

void GarageCarItem::UpdateItem() {
  if (engine::Text* t = priceText.get()) t->setText(GameFormat::Int(price));
  const bool owned = CarBought();
  for (const auto& h : lockHides)
    if (engine::GameObject* o = h.get()) o->setActive(!owned);
  if (engine::GameObject* frame = selectFrame.get()) frame->setActive(CarChosen());
}
