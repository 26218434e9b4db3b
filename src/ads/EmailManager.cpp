/*
 * Requests a support mail address each time the component is enabled and shows the value that
 * arrives at setEmail. The request carries this object's name and the handler name "setEmail",
 * which must stay equal to the name registered in reflect.
 */
#include "ads/EmailManager.h"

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

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                            const std::string& testValue) {
  ShowAD("SetEmail", EmailManagerName, SetMethod, testValue);
}

void EmailManager::setEmail(const std::string& value) {
  // A true result ends the call here, leaving the text as it was.
  if (HideOnMinusOne(value)) return;
  if (engine::Text* text = EmailNum.get()) text->setText("客服邮箱：" + value + MailSuffix);
}

void EmailManager::onEnable() {
  SetEmail(gameObject().name(), "setEmail", TestValue);
  if (auto* button = getComponent<engine::Button>()) button->setEnabled(false);
}

void EmailManager::Reset() {
  engine::Log::info("邮箱检测器已就绪");
  // Looks for a text among the children only when none is assigned.
  if (!EmailNum) EmailNum = gameObject().getComponentInChildren<engine::Text>(true);
}
