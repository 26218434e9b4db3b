/*
 * Builds the steering choice card and runs it. Each button reaches a handler by name, the handler
 * passes its number to choose(), and choose() stores the method and the chosen flag. That stored
 * flag is the only state that decides whether the card shows.
 */
#include "assists/SteeringChooser.h"

#include "platform/prefs/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/ui_build.h"
#include "state/PrefKeys.h"

using namespace engine;
namespace palette = ui_build::palette;

void SteeringChooser::reflect(Reflector<SteeringChooser>& r) {
  r.handler("ChooseWheel", &SteeringChooser::ChooseWheel)
      .handler("ChooseArrows", &SteeringChooser::ChooseArrows)
      .handler("ChooseTilt", &SteeringChooser::ChooseTilt);
}

void SteeringChooser::onStart() {
  if (PlayerPrefs::GetInt(kChosenKey) == 1) gameObject().setActive(false);
}

// Polls the flag while the card is up, so a choice stored elsewhere hides it as well.
void SteeringChooser::onUpdate() {
  if (PlayerPrefs::GetInt(kChosenKey) == 1) gameObject().setActive(false);
}

void SteeringChooser::choose(int method) {
  PlayerPrefs::SetInt(PrefKeys::Controll, method);
  PlayerPrefs::SetInt(kChosenKey, 1);
  gameObject().setActive(false);
}

// The card is always built active; onStart() hides it if a choice is already stored. The returned
// chooser belongs to the card object.
SteeringChooser& buildSteeringChooser(Engine& e, GameObject& parent) {
  (void)e;
  GameObject& card = ui_build::widget(parent, "SteeringChooser", {1115, 300}, {300, 360});
  ui_build::image(card, "panel", palette::kCard);
  auto& chooser = card.addComponent<SteeringChooser>();
  ui_build::label(card, "Title", "选择操控方式", {150, 40}, {280, 50}, 28);
  // Each handler string must match a name registered in reflect().
  struct Choice {
    const char* name;
    const char* text;
    const char* sprite;
    const char* handler;
  } choices[] = {{"Wheel", "方向盘", "steering_wheel", "ChooseWheel"},
                 {"Arrows", "方向键", "arrow_left", "ChooseArrows"},
                 {"Tilt", "重力感应", "arrow_up", "ChooseTilt"}};
  for (int i = 0; i < 3; ++i) {
    // Puts the three buttons at y = 115, 200 and 285.
    const float y = 115.0f + 85.0f * static_cast<float>(i);
    Button& b = ui_build::button(card, choices[i].name, choices[i].text, {170, y}, {220, 70}, palette::kButton, 26);
    ui_build::icon(b.gameObject(), "Icon", choices[i].sprite, {36, 35}, 44);
    bindClick(b, chooser, choices[i].handler);
  }
  return chooser;
}
