#pragma once
// AssistsSettingsPage: the settings pages of the driving assists, opened from the settings
// panel. Page one: an on/off button per assist (AssistSettings) and the keyboard steering
// feel (sensitivity, return to centre) with - and + buttons. Page two: the keys of every
// driving action; pressing a key's button waits for the next key pressed, which is taken
// unless another action holds it (the page says which); "RESET" brings back the defaults.
// Every change is stored at once: switches and feel in the preference store, keys in the
// configuration folder (KeyBindings).
//
// buildAssistsSettings makes both pages (hidden) under a canvas and returns the component;
// the opener binds a button to its "OpenAssists" handler.
#include <array>
#include <vector>

#include "assists/KeyBindings.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace engine

class AssistsSettingsPage : public engine::Behaviour {
  SPOTON_COMPONENT(AssistsSettingsPage, engine::Behaviour)
 public:
  engine::Handle<engine::GameObject> assistsPage, keysPage;
  std::vector<engine::Handle<engine::Text>> switchTexts;  // by AssistSettings::switches() order
  std::vector<engine::Handle<engine::Image>> switchImages;
  engine::Handle<engine::Text> sensitivityText, returnText;
  std::vector<std::array<engine::Handle<engine::Text>, KeyBindings::kSlots>> keyTexts;  // by action
  engine::Handle<engine::Text> keysStatus;

  void OpenAssists();
  void CloseAssists();
  void OpenKeys();
  void CloseKeys();
  void ToggleSwitch(int index);
  void SensitivityDown() { stepFeel(true, -0.5f); }
  void SensitivityUp() { stepFeel(true, 0.5f); }
  void ReturnDown() { stepFeel(false, -0.5f); }
  void ReturnUp() { stepFeel(false, 0.5f); }
  // Waits for a key for action * 2 + slot.
  void WaitForKey(int actionSlot);
  void ResetKeys();

  // Gives the key to the action and slot being waited for (what the next pressed key does).
  void takeKey(const std::string& key);
  bool waiting() const { return waitingFor_ >= 0; }
  // The back key (Esc, the phone's back) acts on the topmost of these pages only: it cancels a
  // key wait (and nothing else: the release of the Esc that cancelled one is taken too), else
  // closes the keys page, else the assists page. False when neither page is open, so that the
  // menu beneath takes the key.
  bool back();

  void onUpdate() override;

 private:
  void refresh();
  void stepFeel(bool sensitivity, float delta);
  int waitingFor_ = -1;
  bool backTakenByWait_ = false;  // an Esc press cancelled a key wait; its release is not the menu's
};

AssistsSettingsPage& buildAssistsSettings(engine::Engine& e, engine::GameObject& canvasRoot);
