/*
 * Ties a button to two host calls, one made on enabling and one per click. The reply handler can
 * only hide the object; no reply shows it again.
 */
#include "pages/MoreGameManager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

void MoreGameManager::reflect(engine::Reflector<MoreGameManager>& r) {
  r.handler("setMoreGame", &MoreGameManager::setMoreGame).handler("MoreGame", &MoreGameManager::MoreGame);
}

void MoreGameManager::SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod,
                                  const std::string& testValue) {
  ShowAD("SetMoreGame", MoreGameManagerName, SetMethod, testValue);
}

void MoreGameManager::setMoreGame(const std::string& value) { HideOnMinusOne(value); }

void MoreGameManager::MoreGame() { ShowAD("MoreGame"); }

// Registration is repeated on every enable, while the click listener is added only once, so
// re-enabling does not multiply the host calls per click.
void MoreGameManager::onEnable() {
  SetMoreGame(gameObject().name(), "setMoreGame", TestValue);
  InstallClickOnce(&MoreGameManager::MoreGame);
}

void MoreGameManager::Reset() { engine::Log::info("更多精彩检测器已就绪"); }
