/*
 * Shows a card with three steering buttons and stores the one pressed. The builder lays out the
 * card and binds each button to the component by a handler name that reflect() must register. The
 * handlers all end in choose(), which writes the method and a chosen mark, then hides the card;
 * the same mark keeps it hidden on later starts.
 */
#include "assists/SteeringChooser.h"

#include "gameui/ui_kit.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/PrefKeys.h"

using namespace engine;
namespace palette = gameui::palette;

void SteeringChooser::reflect(Reflector<SteeringChooser>& r) {
  r.handler("ChooseWheel", &SteeringChooser::ChooseWheel)
      .handler("ChooseArrows", &SteeringChooser::ChooseArrows)
      .handler("ChooseTilt", &SteeringChooser::ChooseTilt);
}

void SteeringChooser::onStart() {
  if (PlayerPrefs::GetInt(kChosenKey) == 1) gameObject().setActive(false);
}

// Read again while the card shows, so a mark set from elsewhere also takes it down.
void SteeringChooser::onUpdate() {
  if (PlayerPrefs::GetInt(kChosenKey) == 1) gameObject().setActive(false);
}

void SteeringChooser::choose(int method) {
  PlayerPrefs::SetInt(PrefKeys::Controll, method);
  PlayerPrefs::SetInt(kChosenKey, 1);
  gameObject().setActive(false);
}

SteeringChooser& buildSteeringChooser(Engine& e, GameObject& parent) {
  (void)e;
  GameObject& card = gameui::widget(parent, "SteeringChooser", gameui::centredAt({1115, 300}), {300, 360});
  gameui::addImage(card, "panel", palette::kCard);
  auto& chooser = card.addComponent<SteeringChooser>();
  gameui::label(card, "Title", gameui::centredAt({150, 40}), {280, 50}, "选择操控方式", 28);
  struct Choice {
    const char* name;
    const char* text;
    const char* sprite;
    const char* handler;
  } choices[] = {{"Wheel", "方向盘", "steering_wheel", "ChooseWheel"},
                 {"Arrows", "方向键", "arrow_left", "ChooseArrows"},
                 {"Tilt", "重力感应", "arrow_up", "ChooseTilt"}};
  for (int i = 0; i < 3; ++i) {
    // Centres fall at 115, 200 and 285; with buttons 70 high that leaves gaps of 15, and the last
    // ends at 320 on a card 360 high.
    const float y = 115.0f + 85.0f * static_cast<float>(i);
    Button& b = gameui::button(card, choices[i].name, gameui::centredAt({170, y}), {220, 70}, choices[i].text,
                               palette::kButton, 26);
    gameui::icon(b.gameObject(), "Icon", gameui::centredAt({36, 35}), 44, choices[i].sprite);
    bindClick(b, chooser, choices[i].handler);
  }
  return chooser;
}
