/*
 * Builds the address line from the host's reply and a mail suffix. onEnable asks the host, and
 * setEmail either hides the object or writes the text. The process-wide default suffix is copied
 * into each component when it is constructed, so SetDefaultMailSuffix has to run earlier to affect
 * it.
 */
#include "pages/EmailManager.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

void EmailManager::reflect(engine::Reflector<EmailManager>& r) {
  r.field("EmailNum", &EmailManager::EmailNum)
      .field("MailSuffix", &EmailManager::MailSuffix)
      .handler("setEmail", &EmailManager::setEmail);
}

namespace {
std::string& defaultSuffix() {
  static std::string suffix = EmailManager::kBuiltInMailSuffix;
  return suffix;
}

bool isMailDomain(const std::string& s) {
  // The shortest accepted form is four characters, such as "@a.b"; a second "@" is refused.
  if (s.size() < 4 || s.front() != '@' || s.find('@', 1) != std::string::npos) return false;
  const size_t dot = s.find('.');
  // Positions count from the "@" at 0: "@qq.com" has its dot at 3 and passes, "@.com" has it at 1
  // and fails.
  if (dot == std::string::npos || dot < 2 || dot + 1 == s.size()) return false;
  // Unsigned, so bytes of 0x80 and above are not taken for negative values and refused as control
  // characters.
  for (unsigned char c : s)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}
}  // namespace

const std::string& EmailManager::DefaultMailSuffix() { return defaultSuffix(); }

void EmailManager::SetDefaultMailSuffix(const std::string& suffix) {
  if (!isMailDomain(suffix)) {
    engine::Log::warning("Config support.mail_suffix = \"" + suffix + "\" is not \"@\" and a mail domain (such as " +
                         kBuiltInMailSuffix + "); using " + kBuiltInMailSuffix);
    defaultSuffix() = kBuiltInMailSuffix;
    return;
  }
  defaultSuffix() = suffix;
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                            const std::string& testValue) {
  ShowAD("SetEmail", EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(const std::string& value) {
  if (HideOnMinusOne(value)) return;
  if (engine::Text* text = EmailNum.get()) text->setText("客服邮箱：" + value + MailSuffix);
}

void EmailManager::onEnable() {
  SetEmail(gameObject().name(), "setEmail", TestValue);
  if (auto* button = getComponent<engine::Button>()) button->setEnabled(false);
}

void EmailManager::Reset() {
  engine::Log::info("邮箱检测器已就绪");
  if (!EmailNum) EmailNum = gameObject().getComponentInChildren<engine::Text>(true);
}
