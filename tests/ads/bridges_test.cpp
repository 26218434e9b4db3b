// The agreement, policy, more-games, e-mail and account-deletion bridges to the host.
#include "ads/AdsSetup.h"
#include "ads_fixture.h"
#include "pages/ClearPackageData.h"
#include "pages/EmailManager.h"
#include "pages/MoreGameManager.h"
#include "pages/PolicyManager.h"
#include "pages/UserAgreeMgr.h"
#include "platform/config/config.h"
#include "platform/core/world_create.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace {

// Plays both sides of the bridges: buildMenu creates the components, which register with the
// scripted host as they are enabled; click drives the game towards the host, and answer sends the
// host's reply back to an object by name. The handles are filled only by buildMenu, so a test
// calls it before click or before reading them.
class BridgesTest : public adstest::AdsTest {
 protected:
  engine::Handle<UserAgreeMgr> agree;
  engine::Handle<PolicyManager> policy;
  engine::Handle<MoreGameManager> more;
  engine::Handle<EmailManager> email;
  engine::Handle<ClearPackageData> clear;
  engine::Handle<engine::GameObject> pop;

  // The menu's bridge objects, wired as the scene builder does.
  void buildMenu() {
    engine::world::BuildScope scope(*eng);
    auto button = [](const char* name) -> engine::GameObject& {
      auto& o = engine::GameObject::create(name);
      o.addComponent<engine::Button>();
      return o;
    };
    agree = &button("UserAgree").addComponent<UserAgreeMgr>();
    policy = &button("Policy").addComponent<PolicyManager>();
    more = &button("MoreGame").addComponent<MoreGameManager>();
    auto& mail = button("Email");
    engine::GameObject::create("Label", &mail).addComponent<engine::Text>();
    email = &mail.addComponent<EmailManager>();
    email->Reset();
    auto& del = button("Zhuxiao");
    auto& panel = engine::GameObject::create("ConfirmPanel");
    auto& box = engine::GameObject::create("Box", &panel);
    engine::GameObject::create("Yes", &box).addComponent<engine::Button>();
    engine::GameObject::create("No", &box).addComponent<engine::Button>();
    // Starts closed, so that a later check for an open panel can pass only because the click
    // opened it.
    panel.setActive(false);
    pop = &panel;
    clear = &del.addComponent<ClearPackageData>();
    // The panel has to be assigned before Reset: without it Reset only logs a request for the
    // window and leaves `yes` empty.
    clear->pop = &panel;
    clear->Reset();
  }
  // Presses the button directly, which also works on an object that has hidden itself, as the
  // agreement button does.
  void click(engine::Component& c) { c.getComponent<engine::Button>()->press(); }
  // `object` must match a name given in buildMenu. The extra frame lets the message arrive before
  // the caller checks its effect.
  void answer(const char* object, const char* method, const char* value) {
    host().sendToGame(object, method, std::string(value));
    steps(1);
  }
};

}  // namespace

TEST_F(BridgesTest, EachBridgeRegistersWithTheHostWhenEnabled) {
  buildMenu();
  // Taking the calls also empties the record, so the later hostCalls() checks see only what
  // happened after this point. The expected order is the order of creation in buildMenu.
  auto calls = host().scripted()->takeCalls();
  const std::vector<engine::HostCall> expected = {
      {"SetUserAgree", {"UserAgree", "setPolicy", "-1"}}, {"SetPolicy", {"Policy", "setPolicy", "-1"}},
      {"SetMoreGame", {"MoreGame", "setMoreGame", "-1"}}, {"SetEmail", {"Email", "setEmail", "-1"}},
      {"SetZhuxiao", {"Zhuxiao", "setClearData", "-1"}},
  };
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(loggedExactly("邮箱检测器已就绪"));
  EXPECT_TRUE(loggedExactly("注销按钮就绪"));

  // The user-agreement button hides itself; the others stay.
  EXPECT_FALSE(agree->gameObject().activeSelf());
  EXPECT_TRUE(policy->gameObject().activeSelf());
  EXPECT_TRUE(more->gameObject().activeSelf());
  EXPECT_FALSE(email->getComponent<engine::Button>()->enabled());  // the e-mail line is not clickable

  // Every enabling registers again; the click handler is installed once.
  policy->gameObject().setActive(false);
  policy->gameObject().setActive(true);
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"SetPolicy"}));
  click(*policy);
  click(*more);
  click(*agree);  // hidden, but its handler was made
  // A handler installed again by the second enabling would show up here as a second "Policy".
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"Policy", "MoreGame", "UserAgree"}));
}

TEST_F(BridgesTest, TheHostsRepliesHideObjectsOrFillTheAddress) {
  buildMenu();
  answer("Policy", "setPolicy", "-1");
  EXPECT_FALSE(policy->gameObject().activeSelf());
  EXPECT_TRUE(loggedExactly("隐藏Policy"));

  answer("MoreGame", "setMoreGame", "1");  // anything but -1 changes nothing
  EXPECT_TRUE(more->gameObject().activeSelf());

  // The address comes before the "-1", because that reply hides the object. "abc" is put between
  // the fixed label and the default mail suffix.
  answer("Email", "setEmail", "abc");
  EXPECT_EQ(email->EmailNum->text(), "客服邮箱：abc@qq.com");
  answer("Email", "setEmail", "-1");
  EXPECT_FALSE(email->gameObject().activeSelf());

  answer("Zhuxiao", "setClearData", "-1");
  EXPECT_FALSE(clear->gameObject().activeSelf());
}

TEST_F(BridgesTest, AccountDeletionAsksForConfirmation) {
  buildMenu();
  steps(1);  // the buttons are wired on the first frame
  // Drops the registration calls, so that the empty check below covers only opening and declining.
  hostCalls();
  click(*clear);
  EXPECT_TRUE(pop->activeSelf());
  clear->no->press();
  EXPECT_FALSE(pop->activeSelf());
  EXPECT_TRUE(hostCalls().empty());

  click(*clear);
  clear->yes->press();
  EXPECT_FALSE(pop->activeSelf());
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"CleanPackageData"}));
}

TEST_F(BridgesTest, WithoutAHostEverythingButTheAgreementStaysAndClicksDoNothing) {
  // Must precede buildMenu, since the components register while it runs.
  host().setMode("absent");
  buildMenu();
  steps(1);
  EXPECT_FALSE(agree->gameObject().activeSelf());
  for (engine::Component* c : std::vector<engine::Component*>{policy.get(), more.get(), email.get(), clear.get()})
    EXPECT_TRUE(c->gameObject().activeSelf()) << c->gameObject().name();
  EXPECT_NO_THROW(click(*policy));
  EXPECT_NO_THROW(click(*more));
  EXPECT_TRUE(policy->gameObject().activeSelf());
  // No reply ever arrives, so the address text is never filled.
  EXPECT_EQ(email->EmailNum->text(), "");
}

TEST_F(BridgesTest, TheEditorHooksSayWhatIsMissing) {
  auto& o = engine::GameObject::create("Zhuxiao");
  auto& c = o.addComponent<ClearPackageData>();
  // `pop` is deliberately left unset here, unlike in buildMenu.
  c.Reset();
  EXPECT_TRUE(loggedExactly("请放入提醒窗口"));
  EXPECT_FALSE(c.yes);
  o.addComponent<UserAgreeMgr>().Reset();
  o.addComponent<PolicyManager>().Reset();
  o.addComponent<MoreGameManager>().Reset();
  EXPECT_TRUE(loggedExactly("UserAgreeMgr检测器已就绪"));
  EXPECT_TRUE(loggedExactly("隐私政策检测器已就绪"));
  EXPECT_TRUE(loggedExactly("更多精彩检测器已就绪"));
}

TEST_F(BridgesTest, TheSupportMailDomainIsASettingWithTodaysDomainAsTheDefault) {
  struct Case {
    const char* config;
    const char* shown;
    bool warned;
  } cases[] = {
      {"", "客服邮箱：12345@qq.com", false},
      {"[support]\nmail_suffix = \"@service.example.cn\"\n", "客服邮箱：12345@service.example.cn", false},
      {"[support]\nmail_suffix = \"service.example.cn\"\n", "客服邮箱：12345@qq.com", true},
      {"[support]\nmail_suffix = \"@two words.cn\"\n", "客服邮箱：12345@qq.com", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    // Without this, the warning from the third case would still be captured and satisfy the
    // fourth.
    engine::Log::clearCaptured();
    // A refused suffix falls back to the built-in one, not to the last accepted: the third case
    // follows "@service.example.cn" yet shows the default domain.
    ConfigureAds(engine::Config::parse(c.config, "support.toml"));
    buildMenu();
    answer("Email", "setEmail", "12345");
    EXPECT_EQ(email->EmailNum->text(), c.shown);
    EXPECT_EQ(logged("support.mail_suffix"), c.warned);
    // Each pass builds another "Email" object, so the old one goes first and the next reply has a
    // single receiver of that name.
    engine::destroy(email->gameObject());
    steps(1);
  }
  // The suffix is static and outlives the components, so it is put back for tests that expect the
  // default address.
  EmailManager::SetDefaultMailSuffix(EmailManager::kBuiltInMailSuffix);
}
