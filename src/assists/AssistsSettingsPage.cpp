/*
 * Builds the two settings pages, and turns their clicks and key presses into stored settings.
 * Buttons call the handlers by the names registered in reflect(); a handler changes AssistSettings
 * or KeyBindings and then refresh() rewrites the texts and colours from those stores, so the
 * widgets hold no settings of their own. A key change takes two steps: WaitForKey records the
 * action and slot in waitingFor_, and a later onUpdate passes the pressed key to takeKey. back()
 * shares that state, because the back key can also end a wait.
 */
#include "assists/AssistsSettingsPage.h"

#include <cstdio>
#include <string>

#include "assists/AssistSettings.h"
#include "gameui/ui_kit.h"
#include "platform/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace engine;
namespace palette = gameui::palette;
using Action = KeyBindings::Action;

// The handler names are the strings that buildAssistsSettings gives to bindClick, so renaming one
// means changing both places.
void AssistsSettingsPage::reflect(Reflector<AssistsSettingsPage>& r) {
  r.field("waitingFor", &AssistsSettingsPage::waitingFor_)
      .handler("OpenAssists", &AssistsSettingsPage::OpenAssists)
      .handler("CloseAssists", &AssistsSettingsPage::CloseAssists)
      .handler("OpenKeys", &AssistsSettingsPage::OpenKeys)
      .handler("CloseKeys", &AssistsSettingsPage::CloseKeys)
      .handler("ToggleSwitch", &AssistsSettingsPage::ToggleSwitch)
      .handler("SensitivityDown", &AssistsSettingsPage::SensitivityDown)
      .handler("SensitivityUp", &AssistsSettingsPage::SensitivityUp)
      .handler("ReturnDown", &AssistsSettingsPage::ReturnDown)
      .handler("ReturnUp", &AssistsSettingsPage::ReturnUp)
      .handler("WaitForKey", &AssistsSettingsPage::WaitForKey)
      .handler("ResetKeys", &AssistsSettingsPage::ResetKeys);
}

namespace {
void show(const Handle<GameObject>& h, bool on) {
  if (GameObject* o = h.get()) o->setActive(on);
}
// The page's words for a refused key.
std::string refusalText(const KeyBindings::Result& r) {
  switch (r.refusal) {
    case KeyBindings::Refusal::Taken: return r.key + " 已用于" + KeyBindings::actionCaption(r.holder);
    case KeyBindings::Refusal::Reserved: return r.key + " 为游戏保留，不能使用";
    case KeyBindings::Refusal::Unknown: return "无法识别的按键";
    case KeyBindings::Refusal::Empty: return "此操作至少需要一个按键";
    default: return "无法设置该按键";
  }
}

std::string oneDecimal(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
}  // namespace

void AssistsSettingsPage::OpenAssists() {
  refresh();
  show(assistsPage, true);
}
void AssistsSettingsPage::CloseAssists() { show(assistsPage, false); }
void AssistsSettingsPage::OpenKeys() {
  // A wait left over from before must not catch a key on the freshly opened page. The assists page
  // stays active beneath, which is why back() looks at the keys page first.
  waitingFor_ = -1;
  if (Text* t = keysStatus.get()) t->setText("");
  refresh();
  show(keysPage, true);
}
void AssistsSettingsPage::CloseKeys() {
  // Ends the wait too; otherwise onUpdate could still rebind a key after the page has gone.
  waitingFor_ = -1;
  show(keysPage, false);
}

void AssistsSettingsPage::ToggleSwitch(int index) {
  const auto& all = AssistSettings::switches();
  // The index is a row of AssistSettings::switches(), not the enum's value, and comes from the
  // button's binding.
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  const auto which = all[static_cast<size_t>(index)].which;
  // on() falls back to the default, so the first press on a switch that was never written stores
  // the opposite of its default.
  AssistSettings::set(which, !AssistSettings::on(which));
  refresh();
}

void AssistsSettingsPage::stepFeel(bool sensitivity, float delta) {
  // The setters clamp, so a step past the end stays there: 5.0 plus 0.5 is stored as 5.0.
  if (sensitivity) AssistSettings::setSteerSensitivity(AssistSettings::steerSensitivity() + delta);
  else AssistSettings::setSteerReturn(AssistSettings::steerReturn() + delta);
  refresh();
}

void AssistsSettingsPage::WaitForKey(int actionSlot) {
  if (actionSlot < 0 || actionSlot >= KeyBindings::kActionCount * KeyBindings::kSlots) return;
  // Action and slot are packed into one number because a click handler carries a single int; -1
  // means no wait. Pressing another key button during a wait simply moves the wait there.
  waitingFor_ = actionSlot;
  if (Text* t = keysStatus.get()) t->setText("请按下新按键（Esc 取消，Backspace 清除）");
  refresh();
}

void AssistsSettingsPage::takeKey(const std::string& key) {
  if (waitingFor_ < 0) return;
  // Undoes the packing action * kSlots + slot: with two slots, 5 is action 2, slot 1.
  const auto action = static_cast<Action>(waitingFor_ / KeyBindings::kSlots);
  const int slot = waitingFor_ % KeyBindings::kSlots;
  // The wait ends whatever the key turns out to be, so after a refusal the player has to press the
  // button again. It must be cleared before refresh(), which draws the waiting slot as "…".
  waitingFor_ = -1;
  Text* status = keysStatus.get();
  if (key == Input::kBackKey) {
    // The same press reaches back() later, at its release; the flag makes back() swallow that call
    // instead of closing the page.
    backTakenByWait_ = true;
    if (status) status->setText("");
    refresh();
    return;
  }
  // Backspace clears the slot by binding an empty name, so it cannot itself be chosen as a key
  // here. The rebind may still be refused, for instance when the action would be left without a
  // key.
  KeyBindings::Result r = KeyBindings::current().rebind(action, slot, key == "Backspace" ? "" : key);
  if (!r.ok) {
    if (status) status->setText(refusalText(r));
  } else {
    std::string error;
    // Only an accepted change is written out. A failed save is reported on the page and in the
    // log.
    if (!KeyBindings::saveCurrent(&error)) {
      Log::warning("key bindings not saved: " + error);
      if (status) status->setText("未能保存按键设置");
    } else if (status) {
      status->setText("");
    }
  }
  refresh();
}

bool AssistsSettingsPage::back() {
  // Checked before the open pages: the wait is already over by now, so without this the release of
  // the cancelling Esc would close the keys page.
  if (backTakenByWait_) {
    backTakenByWait_ = false;
    return true;
  }
  if (waitingFor_ >= 0) {
    takeKey(Input::kBackKey);
    // This call is itself the back event, so no release is left to swallow. Were the flag left set
    // by takeKey, the next back press would do nothing.
    backTakenByWait_ = false;
    return true;
  }
  auto open = [](const Handle<GameObject>& h) { return h && h->activeInHierarchy(); };
  if (open(keysPage)) {
    CloseKeys();
    return true;
  }
  // Reached only when the keys page is closed, so one press closes one page.
  if (open(assistsPage)) {
    CloseAssists();
    return true;
  }
  return false;
}

void AssistsSettingsPage::ResetKeys() {
  // A pending wait is dropped first, so that the next key pressed does not alter the restored
  // defaults.
  waitingFor_ = -1;
  KeyBindings::current().resetToDefaults();
  std::string error;
  if (!KeyBindings::saveCurrent(&error)) Log::warning("key bindings not saved: " + error);
  if (Text* t = keysStatus.get()) t->setText("");
  refresh();
}

void AssistsSettingsPage::onUpdate() {
  if (waitingFor_ < 0) return;
  // The press that opened the wait is a pointer, not a key; the first key down after it wins.
  for (const std::string& name : InputSystem::keyNames())
    if (Input::getKeyDown(name)) {
      takeKey(name);
      // takeKey has ended the wait, so a second key that went down in the same frame is ignored;
      // the order of keyNames() decides between them.
      return;
    }
}

// Redraws both pages from the stores, whichever is open. The text and image lists run parallel to
// the switch table and the action numbers, and the loops stop at the shorter side, so a partly
// filled page is no problem.
void AssistsSettingsPage::refresh() {
  const auto& all = AssistSettings::switches();
  for (size_t i = 0; i < all.size() && i < switchTexts.size(); ++i) {
    const bool on = AssistSettings::on(all[i].which);
    if (Text* t = switchTexts[i].get()) t->setText(on ? "开" : "关");
    if (Image* img = switchImages[i].get()) img->setColor(on ? palette::kGood : palette::kMuted);
  }
  if (Text* t = sensitivityText.get()) t->setText(oneDecimal(AssistSettings::steerSensitivity()));
  if (Text* t = returnText.get()) t->setText(oneDecimal(AssistSettings::steerReturn()));
  const KeyBindings& keys = KeyBindings::current();
  for (int a = 0; a < KeyBindings::kActionCount && a < static_cast<int>(keyTexts.size()); ++a)
    for (int s = 0; s < KeyBindings::kSlots; ++s)
      if (Text* t = keyTexts[static_cast<size_t>(a)][static_cast<size_t>(s)].get()) {
        const std::string& k = keys.keys(static_cast<Action>(a))[static_cast<size_t>(s)];
        // The waiting mark takes precedence over the current key; an empty slot shows a dash.
        t->setText(waitingFor_ == a * KeyBindings::kSlots + s ? "…" : k.empty() ? "—" : k);
      }
}

// Puts the component on the first page's object and gives it handles to both pages and to the
// widgets that refresh() rewrites. The texts set here are placeholders, since OpenAssists and
// OpenKeys refresh before showing their page.
AssistsSettingsPage& buildAssistsSettings(Engine& e, GameObject& canvasRoot) {
  (void)e;
  using gameui::addImage;
  using gameui::button;
  using gameui::centredAt;
  using gameui::fill;
  using gameui::label;
  using gameui::widget;
  // Makes a backdrop over the whole canvas with a centred card on it. The root is returned for
  // showing and hiding, and the card comes back through the pointer, as the widgets are placed on
  // it.
  auto dialog = [&](const std::string& name, Vec2 size, GameObject** card) -> GameObject& {
    GameObject& root = fill(canvasRoot, name);
    addImage(fill(root, "Backdrop"), "", palette::kBackdrop);
    GameObject& c = widget(root, "Card", centredAt({640, 360}), size);
    addImage(c, "panel", palette::kCard);
    *card = &c;
    return root;
  };

  GameObject* card = nullptr;
  GameObject& page = dialog("AssistsSettings", {1000, 680}, &card);
  auto& p = page.addComponent<AssistsSettingsPage>();
  p.assistsPage = &page;
  label(*card, "Title", centredAt({500, 44}), {600, 56}, "驾驶辅助", 38);
  const auto& all = AssistSettings::switches();
  for (size_t i = 0; i < all.size(); ++i) {
    const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
    // Two columns, filled row by row: i = 3 gives column 1, row 1, so at = (520, 162), with the
    // caption centred at x = 690 and the button at x = 920.
    const Vec2 at{40 + col * 480, 100 + row * 62};
    label(*card, std::string("Caption") + std::to_string(i), centredAt(at + Vec2(170, 0)), {320, 50},
          std::string(all[i].caption), 24, palette::kText, TextAnchor::MiddleLeft);
    Button& b = button(*card, std::string("Switch") + std::to_string(i), centredAt(at + Vec2(400, 0)), {120, 54}, "开",
                       palette::kGood, 24);
    bindClick(b, p, "ToggleSwitch", static_cast<int>(i));
    // Appended in table order, which lets refresh() use one index for the switch, its text and its
    // image.
    p.switchTexts.emplace_back(gameui::caption(b));
    p.switchImages.emplace_back(b.gameObject().getComponent<Image>());
  }
  // One row for a steering rate; down and up are handler names, and value receives the handle of
  // the number between the buttons.
  auto feelRow = [&](float y, const std::string& name, const char* caption, const char* down, const char* up,
                     Handle<Text>& value) {
    label(*card, name, centredAt({270, y}), {460, 50}, caption, 24, palette::kText, TextAnchor::MiddleLeft);
    // Typographic minus and full-width plus: the signs of the Chinese interface.
    bindClick(button(*card, name + "Down", centredAt({600, y}), {70, 54}, "\u2212", palette::kButton, 30), p, down);
    value = &label(*card, name + "Value", centredAt({690, y}), {100, 50}, "", 26);
    bindClick(button(*card, name + "Up", centredAt({780, y}), {70, 54}, "\uFF0B", palette::kButton, 30), p, up);
  };
  feelRow(430, "Sensitivity", "转向灵敏度", "SensitivityDown", "SensitivityUp", p.sensitivityText);
  feelRow(496, "Return", "方向回正速度", "ReturnDown", "ReturnUp", p.returnText);
  bindClick(button(*card, "Keys", centredAt({500, 600}), {200, 64}, "按键", palette::kButton), p, "OpenKeys");
  bindClick(button(*card, "Back", centredAt({130, 600}), {180, 64}, "BACK", palette::kMuted), p, "CloseAssists");
  page.setActive(false);

  // From here card points at the second dialog's card, so the widgets below land on the keys page.
  GameObject& keysRoot = dialog("KeySettings", {1000, 680}, &card);
  p.keysPage = &keysRoot;
  label(*card, "Title", centredAt({500, 40}), {600, 56}, "按键设置", 38);
  for (int a = 0; a < KeyBindings::kActionCount; ++a) {
    const float col = static_cast<float>(a % 2), row = static_cast<float>(a / 2);
    const Vec2 at{40 + col * 480, 100 + row * 70};
    const auto action = static_cast<Action>(a);
    label(*card, std::string("Action") + std::to_string(a), centredAt(at + Vec2(130, 0)), {250, 50},
          KeyBindings::actionCaption(action), 22, palette::kText, TextAnchor::MiddleLeft);
    std::array<Handle<Text>, KeyBindings::kSlots> texts;
    for (int s = 0; s < KeyBindings::kSlots; ++s) {
      Button& b = button(*card, std::string("Key") + std::to_string(a) + "_" + std::to_string(s),
                         centredAt(at + Vec2(300 + s * 110.0f, 0)), {100, 54}, "—", palette::kButton, 22);
      // The same packing that takeKey and refresh() use; the three must agree.
      bindClick(b, p, "WaitForKey", a * KeyBindings::kSlots + s);
      texts[static_cast<size_t>(s)] = gameui::caption(b);
    }
    p.keyTexts.push_back(texts);
  }
  p.keysStatus = &label(*card, "Status", centredAt({500, 540}), {900, 44}, "", 22);
  bindClick(button(*card, "Reset", centredAt({500, 610}), {200, 60}, "恢复默认", palette::kDanger), p, "ResetKeys");
  bindClick(button(*card, "Back", centredAt({130, 610}), {180, 60}, "BACK", palette::kMuted), p, "CloseKeys");
  keysRoot.setActive(false);
  return p;
}
