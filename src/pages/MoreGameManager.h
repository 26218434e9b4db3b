#pragma once
// MoreGameManager: the "more games" button. When enabled it registers with the host
// ("SetMoreGame", reply "setMoreGame") and, the first time, installs its click handler
// ("MoreGame").
#include "pages/HostPageBridge.h"

class MoreGameManager : public HostPageBridge {
  SPOTON_COMPONENT(MoreGameManager, HostPageBridge)

 public:
  void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod, const std::string& testValue);
  void setMoreGame(const std::string& value);
  void MoreGame();

  void onEnable() override;
  // Scene-builder hook: "更多精彩检测器已就绪".
  void Reset();
};
