/*
 * Makes the same kind of registration as PolicyManager, but under the host method "SetUserAgree".
 * Both use the reply name "setPolicy", so the object name sent with it is what tells their replies
 * apart.
 */
#include "pages/UserAgreeMgr.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

void UserAgreeMgr::reflect(engine::Reflector<UserAgreeMgr>& r) {
  r.handler("setPolicy", &UserAgreeMgr::setPolicy).handler("UserAgree", &UserAgreeMgr::UserAgree);
}

void UserAgreeMgr::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                             const std::string& testValue) {
  ShowAD("SetUserAgree", PolicyManagerName, SetMethod, testValue);
}

// A value other than "-1" changes nothing: it does not make the object visible.
void UserAgreeMgr::setPolicy(const std::string& value) { HideOnMinusOne(value); }

void UserAgreeMgr::UserAgree() { ShowAD("UserAgree"); }

void UserAgreeMgr::onEnable() {
  gameObject().setActive(false);
  SetPolicy(gameObject().name(), "setPolicy", TestValue);
  InstallClickOnce(&UserAgreeMgr::UserAgree);
}

void UserAgreeMgr::Reset() { engine::Log::info("UserAgreeMgr检测器已就绪"); }
