/*
 * Carries the host calls of the derived components and applies the one reply they share, "-1". Any
 * other reply leaves the object untouched and returns false, so the caller can go on to use the
 * value.
 */
#include "pages/HostPageBridge.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/host/host_bridge.h"
#include "platform/ui/button.h"

void HostPageBridge::reflect(engine::Reflector<HostPageBridge>& r) {
  r.field("TestValue", &HostPageBridge::TestValue).field("FirstEnable", &HostPageBridge::FirstEnable);
}

void HostPageBridge::ShowAD(const std::string& ADName) { engine::HostBridge::callHost(ADName); }

void HostPageBridge::ShowAD(const std::string& ADName, const std::string& objectName, const std::string& replyMethod,
                            const std::string& value) {
  engine::HostBridge::callHost(ADName, {objectName, replyMethod, value});
}

bool HostPageBridge::HideOnMinusOne(const std::string& value) {
  if (value != "-1") return false;
  engine::Log::info("隐藏" + gameObject().name());
  gameObject().setActive(false);
  return true;
}

// Nothing here checks for duplicates: calling it twice for one button adds two listeners.
// InstallClickOnce has its own guard.
void HostPageBridge::AddClick(engine::Button& button, std::function<void()> action) {
  button.onClick.addListener(std::move(action));
}
