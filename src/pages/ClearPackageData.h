#pragma once
// ClearPackageData: the account-deletion button. When enabled it registers with the host
// ("SetZhuxiao", reply "setClearData", always "-1"). Its button opens the confirmation panel
// `pop`; "Yes" asks the host to delete the player's data ("CleanPackageData") and closes the
// panel, "No" closes it. What is deleted and what follows is the host's affair.
#include "pages/HostPageBridge.h"

namespace engine {
class Button;
}

class ClearPackageData : public HostPageBridge {
  SPOTON_COMPONENT(ClearPackageData, HostPageBridge)

 public:
  engine::Handle<engine::GameObject> pop;  // the confirmation panel
  engine::Handle<engine::Button> yes;
  engine::Handle<engine::Button> no;

  // Host "CleanPackageData", then hides the panel.
  void ClearData();
  // "-1" hides the object.
  void setClearData(const std::string& value);

  void onStart() override;
  void onEnable() override;
  // Scene-builder hook: with `pop` set, "注销按钮就绪" and `yes`/`no` become the buttons of its
  // descendants named "Yes" and "No"; without, "请放入提醒窗口".
  void Reset();

 private:
  void HidePop();
};
