// The timed advert (NativeTimer) and the placed advert (ADMaker).
#include "ads/ADMaker.h"
#include "ads_fixture.h"
#include "platform/core/world_create.h"
#include "platform/ui/button.h"

namespace {

constexpr float kQuarter = 0.25f;  // exact in binary: 120 frames are exactly 30 seconds

class TimedAdsTest : public adstest::AdsTest {
 protected:
  TimedAdsTest() {
    engine::world::registerTemplate("AdPanel", [](engine::Engine&) -> engine::GameObject& {
      return engine::GameObject::create("AdPanel");
    });
    // A menu with a dispatcher and a timer, as the game's first scene carries them.
    engine::world::scenes().registerScene(0, "Menu", [](engine::Engine&) {
      engine::GameObject::create("ADManager").addComponent<ADManager>();
      auto& timer = engine::GameObject::create("Timer").addComponent<NativeTimer>();
      timer.popPanelTemplate = "AdPanel";
    });
    engine::world::scenes().registerScene(1, "Level", [](engine::Engine&) { engine::GameObject::create("Level"); });
  }
  void seconds(int s) { steps(s * 4, kQuarter); }
  // Loads the menu and runs its first frame, where the timer starts counting.
  void loadMenu() {
    engine::world::scenes().loadSceneNow(0);
    steps(1, kQuarter);
  }
  size_t panels() {
    size_t n = 0;
    for (auto* o : engine::world::allSceneObjects(true))
      if (o->name() == "AdPanel") ++n;
    return n;
  }
  int autoAdCalls() {
    int n = 0;
    for (auto& m : hostCalls()) n += m == "AutoAD";
    return n;
  }
};

}  // namespace

TEST_F(TimedAdsTest, TheTimedAdvertWaitsForTheRegionButItsPanelComesEveryInterval) {
  loadMenu();
  seconds(29);

  EXPECT_EQ(panels(), 0u);
  seconds(1);
  EXPECT_EQ(panels(), 1u);
  EXPECT_EQ(autoAdCalls(), 0);  // refused: no region answer yet
  EXPECT_TRUE(webPaths().size() >= 1u);

  NativeTimer::instance->panelShowing->setActive(false);  // the player closed it
  cannedReply("/getIp", region("昆明市", "云南省"));
  seconds(30);
  EXPECT_EQ(panels(), 1u);  // the same panel again
  EXPECT_TRUE(NativeTimer::instance->panelShowing->activeSelf());
  EXPECT_EQ(autoAdCalls(), 0);  // this check only asked; the answer came after it
  seconds(30);
  EXPECT_EQ(autoAdCalls(), 1);

  // The schedule runs on game time.
  engine::Time::setTimeScale(0);
  seconds(120);
  EXPECT_EQ(autoAdCalls(), 0);
  engine::Time::setTimeScale(1);
  seconds(30);
  EXPECT_EQ(autoAdCalls(), 1);
}

TEST_F(TimedAdsTest, InARestrictedCityTheTimedAdvertIsAlwaysRefused) {
  ADManager::CurrentAD();  // the configuration in force: region rule only
  cannedReply("/getIp", region("成都市", "四川省"));
  ADCensor::CanShowCustom(true);
  steps(2);
  ASSERT_TRUE(ADCensor::gotAreaInfo);
  loadMenu();
  seconds(300);
  EXPECT_EQ(autoAdCalls(), 0);
  EXPECT_EQ(panels(), 1u);
}

TEST_F(TimedAdsTest, ReloadingTheMenuDoesNotStartASecondTimer) {
  ADManager::CurrentAD();
  cannedReply("/getIp", region("昆明市", "云南省"));
  ADCensor::CanShowCustom(true);
  steps(2);
  loadMenu();
  seconds(30);
  EXPECT_EQ(autoAdCalls(), 1);
  EXPECT_EQ(panels(), 1u);
  NativeTimer* first = NativeTimer::instance.get();

  engine::world::scenes().loadSceneNow(1);
  EXPECT_EQ(panels(), 0u);  // the panel went with the scene it was made in
  loadMenu();
  seconds(30);
  EXPECT_EQ(NativeTimer::instance.get(), first);
  EXPECT_EQ(engine::world::findObjectsOfType<NativeTimer>().size(), 1u);
  EXPECT_EQ(autoAdCalls(), 1);  // one timer: one request per interval
  EXPECT_EQ(panels(), 1u);      // and a new panel
}

TEST_F(TimedAdsTest, ATimerPlacedAfterTheFirstOneStartedRemovesItselfOnItsFirstFrame) {
  engine::GameObject::create("TimerA").addComponent<NativeTimer>();
  steps(1);
  NativeTimer::instance.reset();  // as if the first timer's object had gone
  auto& b = engine::GameObject::create("TimerB").addComponent<NativeTimer>();
  engine::Handle<NativeTimer> hb(&b);
  EXPECT_EQ(NativeTimer::instance.get(), &b);
  steps(1);
  EXPECT_FALSE(hb);
  EXPECT_EQ(engine::world::findObjectsOfType<NativeTimer>().size(), 1u);
}

TEST_F(TimedAdsTest, APlacedAdvertRequestsAtItsChosenPoint) {
  ADManager::Instance();
  steps(1);
  hostCalls();
  webPaths();
  auto maker = [&](const char* name, ADShowPoint when, ADName ad, bool withButton) -> ADMaker& {
    auto& o = engine::GameObject::create(name);
    if (withButton) o.addComponent<engine::Button>();
    auto& m = o.addComponent<ADMaker>();
    m.ShowTime = when;
    m.AD = ad;
    return m;
  };

  // Fields are set after addComponent here, as a scene builder inside a build scope would
  // have them set before creation; open one so the life-cycle waits for them.
  engine::Handle<ADMaker> onEnabled, onFirstFrame, onClick, onClickNoButton, none;
  {
    engine::world::BuildScope scope(*eng);
    onEnabled = &maker("Enabled", ADShowPoint::OnEnabled, ADName::OptionAD, false);
    onFirstFrame = &maker("FirstFrame", ADShowPoint::OnFirstFrame, ADName::InfoAD, false);
    onClick = &maker("Click", ADShowPoint::OnClick, ADName::GarageAD, true);
    onClickNoButton = &maker("ClickNoButton", ADShowPoint::OnClick, ADName::ShopPageAD, false);
    none = &maker("None", ADShowPoint::OnEnabled, ADName::None, false);
  }
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"OptionAD"}));
  EXPECT_FALSE(webPaths().empty());  // the None request still ran the rule check
  steps(1);
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"InfoAD"}));

  onEnabled->gameObject().setActive(false);
  onEnabled->gameObject().setActive(true);
  onFirstFrame->gameObject().setActive(false);
  onFirstFrame->gameObject().setActive(true);
  steps(1);
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"OptionAD"}));  // again at each enabling

  onClick->getComponent<engine::Button>()->press();
  onClick->getComponent<engine::Button>()->press();
  onClickNoButton->gameObject().addComponent<engine::Button>().press();  // a button added later
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"GarageAD", "GarageAD"}));
}
