/*
 * Registers a button with the host and forwards its clicks there. The names given to the reflector
 * match the reply method sent in onEnable, so renaming one means renaming the other.
 */
#include "pages/PolicyManager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

void PolicyManager::reflect(engine::Reflector<PolicyManager>& r) {
  r.handler("setPolicy", &PolicyManager::setPolicy).handler("Policy", &PolicyManager::Policy);
}

void PolicyManager::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                              const std::string& testValue) {
  ShowAD("SetPolicy", PolicyManagerName, SetMethod, testValue);
}

void PolicyManager::setPolicy(const std::string& value) { HideOnMinusOne(value); }

void PolicyManager::Policy() { ShowAD("Policy"); }

// The object's name is read afresh on each enable, so a renamed object registers under its new
// name.
void PolicyManager::onEnable() {
  SetPolicy(gameObject().name(), "setPolicy", TestValue);
  InstallClickOnce(&PolicyManager::Policy);
}

void PolicyManager::Reset() { engine::Log::info("隐私政策检测器已就绪"); }
