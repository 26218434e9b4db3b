#pragma once
// EmailManager: the customer-service e-mail line. When enabled it registers with the host
// ("SetEmail", reply "setEmail") and disables its button, if it has one (the line is not
// clickable). The host answers "-1" (hide the line) or the part of the address before the mail
// domain; the domain is MailSuffix.
#include <string>

#include "pages/HostPageBridge.h"

namespace engine {
class Text;
}

class EmailManager : public HostPageBridge {
  SPOTON_COMPONENT(EmailManager, HostPageBridge)

 public:
  engine::Handle<engine::Text> EmailNum;  // the text showing the address
  // The contact mail domain, "@" included: the setting support.mail_suffix, else the built-in.
  std::string MailSuffix = DefaultMailSuffix();

  static constexpr const char* kBuiltInMailSuffix = "@qq.com";
  static const std::string& DefaultMailSuffix();
  // The suffix new e-mail lines start with. One that is not "@" and a domain ("@host.tld", no
  // spaces) is refused with a warning and the built-in one kept.
  static void SetDefaultMailSuffix(const std::string& suffix);

  void SetEmail(const std::string& EmailManagerName, const std::string& SetMethod, const std::string& testValue);
  // "-1" hides the object; anything else shows "客服邮箱：" + value + MailSuffix.
  void setEmail(const std::string& value);

  void onEnable() override;
  // Scene-builder hook: "邮箱检测器已就绪"; an unset EmailNum takes the first text on the object
  // or among its children.
  void Reset();
};
