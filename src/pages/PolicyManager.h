#pragma once
// PolicyManager: the privacy-policy button. When enabled it registers with the host
// ("SetPolicy", reply "setPolicy") and, the first time, installs its click handler ("Policy").
#include "pages/HostPageBridge.h"

class PolicyManager : public HostPageBridge {
  SPOTON_COMPONENT(PolicyManager, HostPageBridge)

 public:
  void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue);
  void setPolicy(const std::string& value);
  void Policy();

  void onEnable() override;
  // Scene-builder hook: "隐私政策检测器已就绪".
  void Reset();
};
