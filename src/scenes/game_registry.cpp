#include "scenes/game_registry.h"

#include "ads/AdsSetup.h"
#include "localization/ChineseLocalizer.h"
#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// Until the menu exists, scene 0 is a title card.
void buildTitleScene(engine::Engine& e) {
  engine::GameObject& canvas = e.createObject("Canvas");
  canvas.addComponent<engine::RectTransform>();
  canvas.addComponent<engine::Canvas>();
  engine::GameObject& title = e.createObject("Title", &canvas);
  auto& rt = title.addComponent<engine::RectTransform>();
  rt.place({0.5f, 0.5f}, {0, 0}, {800, 120});
  auto& text = title.addComponent<engine::Text>();
  text.setText("Spot On Parking");
  text.setColor({1, 1, 1, 1});
  text.setFontSize(64);
  text.setAlignment(engine::TextAnchor::MiddleCenter);
}

}  // namespace

void registerGame(engine::Engine& engine) {
  RegisterAdsTypes();
  installChineseLocalization(engine);
  engine.scenes().registerScene(0, "Menu", buildTitleScene);
}
