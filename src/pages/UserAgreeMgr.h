#pragma once
// UserAgreeMgr: the user-agreement button. When enabled it hides its own object first, then
// registers with the host ("SetUserAgree") and installs its click handler ("UserAgree"), so the
// button is never visible although the registration and the handler are still made.
#include "pages/HostPageBridge.h"

class UserAgreeMgr : public HostPageBridge {
  SPOTON_COMPONENT(UserAgreeMgr, HostPageBridge)

 public:
  // Host "SetUserAgree" with the three strings in this order.
  void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue);
  // Reply: "-1" hides the object.
  void setPolicy(const std::string& value);
  // Host "UserAgree".
  void UserAgree();

  void onEnable() override;
  // Scene-builder hook: "UserAgreeMgr检测器已就绪".
  void Reset();
};
