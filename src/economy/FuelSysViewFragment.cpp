/*
 * Draws one node of the video track: its number as text, and a marker object switched on or off.
 */
#include "economy/FuelSysViewFragment.h"

#include <string>

#include "platform/ui/image.h"
#include "platform/ui/text.h"

void FuelSysViewFragment::reflect(engine::Reflector<FuelSysViewFragment>& r) {
  // isCurrentPos has no field behind it: it is read from the marker object's own active flag, so
  // the two cannot disagree. Without a carrier image it reads false.
  r.field("fragmentID", &FuelSysViewFragment::fragmentID)
      .field("progressLable", &FuelSysViewFragment::progressLable)
      .field("carrierImage", &FuelSysViewFragment::carrierImage)
      .field("isCurrentPos", [](const FuelSysViewFragment& f) {
        engine::Image* img = f.carrierImage.get();
        return img && img->gameObject().activeSelf();
      })
      .handler("SetInCurrentPos", &FuelSysViewFragment::SetInCurrentPos)
      .handler("OnUpdateView", &FuelSysViewFragment::OnUpdateView);
}

void FuelSysViewFragment::Init(int id, bool isCurrentPos) {
  // Stored first, because OnUpdateView builds the text from it.
  fragmentID = id;
  SetInCurrentPos(isCurrentPos);
  OnUpdateView();
}

void FuelSysViewFragment::SetInCurrentPos(bool value) {
  if (engine::Image* img = carrierImage.get()) img->gameObject().setActive(value);
}

void FuelSysViewFragment::OnUpdateView() {
  if (engine::Text* t = progressLable.get()) t->setText(std::to_string(fragmentID));
}
