#pragma once
// The shape shared by the menu's bridge objects to pages and decisions of the host activity
// (UserAgreeMgr, PolicyManager, MoreGameManager, EmailManager, ClearPackageData).
//
// When enabled, a bridge object tells the host its scene-object name and the name of a reply
// method; the host answers through that method, by named message, whether the object is to
// stay ("-1" hides it). Clicks are forwarded to the host. A failed host call changes nothing:
// the object stays as it is and a click does nothing visible. Nothing is stored by the game.
//
// There is no scene editor here: what the editor did when one of these components was added
// or edited (Reset) is for scene builders to call once they have set the fields.
#include <functional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"

class HostPageBridge : public engine::Behaviour {
  SPOTON_COMPONENT(HostPageBridge, engine::Behaviour)

 public:
  std::string TestValue = "-1";  // sent to the host with the registration
  bool FirstEnable = false;      // the click handler has been installed

  // The host calls: the method name alone, or followed by object name, reply method and value.
  // Every failure is dropped silently.
  static void ShowAD(const std::string& ADName);
  static void ShowAD(const std::string& ADName, const std::string& objectName, const std::string& replyMethod,
                     const std::string& value);

 protected:
  // "-1": writes "隐藏" + the object's name to the log and hides the object; else false.
  bool HideOnMinusOne(const std::string& value);
  // Adds `handler` (a member of the derived class, run while this component lives) to the
  // object's button once, guarded by FirstEnable. Nothing when the object has no button.
  template <class C>
  void InstallClickOnce(void (C::*handler)());
  void AddClick(engine::Button& button, std::function<void()> action);
};

template <class C>
void HostPageBridge::InstallClickOnce(void (C::*handler)()) {
  if (FirstEnable) return;
  FirstEnable = true;
  if (auto* button = getComponent<engine::Button>()) {
    engine::Handle<C> self(static_cast<C*>(this));
    AddClick(*button, [self, handler] {
      if (C* c = self.get()) (c->*handler)();
    });
  }
}
