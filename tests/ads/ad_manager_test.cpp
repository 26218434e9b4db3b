// The ad dispatcher: which callbacks run for which host answer, time around host pages, and
// the game's sound around adverts.
#include "ads/ADManagerMessageSender.h"
#include "platform/audio/audio_listener.h"
#include "ads_fixture.h"
#include "platform/core/world_create.h"

namespace {

class ADManagerTest : public adstest::AdsTest {
 protected:
  // A dispatcher that has had its first frame, as the menu scene's would.
  ADManager& dispatcher() {
    ADManager& m = ADManager::Instance();
    steps(1);
    return m;
  }
  // The host answering, as the phone's activity would.
  void hostSends(const char* method) {
    host().sendToGame("ADManager", method, std::string("1"));
    steps(1);
  }
};

}  // namespace

TEST_F(ADManagerTest, AnAllowedRequestCallsThePlacementMethodByItsName) {
  dispatcher();
  hostCalls();
  for (ADName name : {ADName::GainShopAwardVideo, ADName::LaunchAD, ADName::AutoAD}) ADManager::ShowAD(name);
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"GainShopAwardVideo", "LaunchAD", "AutoAD"}));
}

TEST_F(ADManagerTest, ANoneRequestShowsNothingButStartsTheRuleData) {
  ADManager::ShowAD(ADName::None, [] { FAIL(); });
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_EQ(webPaths(), (std::vector<std::string>{"/getIp"}));  // region rule on, no answer yet
  EXPECT_FALSE(ADManager::instance);                             // nothing was created either
}

TEST_F(ADManagerTest, ARefusedRequestIsSilent) {
  dispatcher();
  hostCalls();
  int rewards = 0;
  ADManager::ShowAD(ADName::AutoAD, [&] { ++rewards; }, {}, /*restrictAD=*/true);
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_EQ(ADManager::CurrentAD(), ADName::None);
  hostSends("Video_CallBack");
  EXPECT_EQ(rewards, 0);
}

TEST_F(ADManagerTest, OnlyTheLatestRewardedPlacementIsRewardedOnce) {
  dispatcher();
  int fuel = 0, shop = 0;
  ADManager::ShowAD(ADName::BuyFuelVideo, [&] { ++fuel; });
  ADManager::ShowAD(ADName::GainShopAwardVideo, [&] { ++shop; });
  EXPECT_EQ(ADManager::CurrentAD(), ADName::GainShopAwardVideo);

  hostSends("Video_CallBack");
  EXPECT_EQ(shop, 1);
  EXPECT_EQ(fuel, 0);
  EXPECT_TRUE(loggedExactly("设置视频回调BuyFuelVideo"));
  EXPECT_TRUE(loggedExactly("视频广告回调"));

  hostSends("Video_CallBack");  // the same video again: nothing
  EXPECT_EQ(shop, 1);
  // The first placement's reward waits until that placement is current again.
  EXPECT_TRUE(ADManager::CallBackDictionary()[ADName::BuyFuelVideo]);
  ADManager::ShowAD(ADName::BuyFuelVideo, [&] { fuel += 10; });
  hostSends("Video_CallBack");
  EXPECT_EQ(fuel, 10);
}

TEST_F(ADManagerTest, AnInterstitialOrACloseCallbackAloneRegistersNothing) {
  dispatcher();
  int rewards = 0, closes = 0;
  ADManager::ShowAD(ADName::BuyFuelVideo, [&] { ++rewards; }, [&] { ++closes; });
  ADManager::ShowAD(ADName::CrashAD, {}, [&] { closes += 100; });
  EXPECT_EQ(ADManager::CurrentAD(), ADName::BuyFuelVideo);
  EXPECT_FALSE(ADManager::CloseCallBackDictionary()[ADName::CrashAD]);

  hostSends("VideoClose_CallBack");
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(loggedExactly("关闭视频广告"));
  hostSends("VideoClose_CallBack");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rewards, 0);  // closing is not earning
}

TEST_F(ADManagerTest, TheRequestThatCreatesTheDispatcherLosesItsCallbackOnTheFirstFrame) {
  int rewards = 0;
  ADManager::ShowAD(ADName::BuyFuelVideo, [&] { ++rewards; });
  ASSERT_TRUE(ADManager::instance);
  EXPECT_EQ(ADManager::instance->gameObject().name(), "ADManager");
  EXPECT_TRUE(ADManager::CallBackDictionary()[ADName::BuyFuelVideo]);
  steps(1);
  EXPECT_TRUE(loggedExactly("广告管理器初始化"));
  EXPECT_FALSE(ADManager::CallBackDictionary()[ADName::BuyFuelVideo]);
  hostSends("Video_CallBack");
  EXPECT_EQ(rewards, 0);
}

TEST_F(ADManagerTest, OneDispatcherSurvivesSceneLoadsAndASecondCopyGoes) {
  engine::world::scenes().registerScene(0, "Menu", [](engine::Engine&) {
    engine::GameObject::create("ADManager").addComponent<ADManager>();
  });
  engine::world::scenes().loadSceneNow(0);
  steps(1);
  ADManager* first = ADManager::instance.get();
  ASSERT_NE(first, nullptr);
  int rewards = 0;
  ADManager::ShowAD(ADName::BuyFuelVideo, [&] { ++rewards; });

  engine::world::scenes().loadSceneNow(0);  // the menu again, with its own copy
  steps(2);
  EXPECT_EQ(ADManager::instance.get(), first);
  EXPECT_EQ(engine::world::findObjectsOfType<ADManager>().size(), 1u);
  hostSends("Video_CallBack");  // the copy's first frame did not empty the tables
  EXPECT_EQ(rewards, 1);
}

TEST_F(ADManagerTest, HostPauseStopsGameTimeAndResumeRestoresIt) {
  dispatcher();
  struct Case {
    const char* what;
    float before;               // time scale when the host pauses (< 0: the host never paused)
    float setMeanwhile;         // set while covered (< 0: nothing)
    float after;
    const char* logLine;
    int pauses = 1;             // GamePause messages before the resume
  };
  const Case cases[] = {
      {"plain pause", 1, -1, 1, "游戏继续，回归时间流速1"},
      {"slow motion kept", 0.5f, -1, 0.5f, "游戏继续，回归时间流速0.5"},
      {"a callback set the scale", 1, 1, 1, "游戏时速在视频回调中被修改,不回归调用视频时时速,当前时速:1"},
      {"level pause menu, never paused by the host", -1, 0, 1, "游戏继续，回归时间流速1"},
      {"paused twice by the host", 1, -1, 1, "游戏继续，回归时间流速1", 2},
      {"paused three times in slow motion", 0.5f, -1, 0.5f, "游戏继续，回归时间流速0.5", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ADManager::timeScaleWhenLeave = 1;
    engine::Log::clearCaptured();
    if (c.before >= 0) {
      engine::Time::setTimeScale(c.before);
      for (int i = 0; i < c.pauses; ++i) hostSends("GamePause");
      EXPECT_EQ(engine::Time::timeScale(), 0);
      EXPECT_FLOAT_EQ(ADManager::timeScaleWhenLeave, c.before);
    }
    if (c.setMeanwhile >= 0) engine::Time::setTimeScale(c.setMeanwhile);
    hostSends("GameResume");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.after);
    EXPECT_TRUE(loggedExactly(c.logLine));
  }
  engine::Time::setTimeScale(0.5f);
  hostSends("GamePause");
  EXPECT_TRUE(loggedExactly("游戏暂停,离开时时间流速:0.5"));
}

TEST_F(ADManagerTest, TheBackKeyActionRunsOnlyWhenInstalled) {
  dispatcher();
  EXPECT_NO_THROW(hostSends("OnBackBtn_Press"));
  int presses = 0;
  ADManager::backBtnPressAction = [&] { ++presses; };
  hostSends("OnBackBtn_Press");
  EXPECT_EQ(presses, 1);
}

TEST_F(ADManagerTest, TheMessageSenderPathReachesTheDispatcher) {
  dispatcher();
  hostCalls();
  int rewards = 0;
  ADManagerMessageSender::ShowAD(ADName::FreeModeVideo, [&] { ++rewards; });
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"FreeModeVideo"}));
  hostSends("Video_CallBack");
  EXPECT_EQ(rewards, 1);

  // Without a dispatcher object the request is dropped (and not kept anywhere).
  engine::destroy(ADManager::instance->gameObject());
  steps(1);
  ADManagerMessageSender::ShowAD(ADName::FreeModeVideo, [&] { ++rewards; });
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_FALSE(ADManagerMessageSender::TakeParked(2));
}

TEST_F(ADManagerTest, AdvertsSilenceTheGameUntilTheHostSaysTheAdvertClosed) {
  dispatcher();
  auto& camera = engine::GameObject::create("Main Camera");
  auto& ears = camera.addComponent<engine::AudioListener>();
  auto& car = engine::GameObject::create("Car");
  auto& carEars = car.addComponent<engine::AudioListener>();

  ADManager::ShowAD(ADName::CrashAD);  // an interstitial, no callbacks
  EXPECT_FALSE(ears.enabled());
  EXPECT_FALSE(carEars.enabled());
  hostSends("Video_CallBack");  // not the closing message
  EXPECT_FALSE(ears.enabled());
  hostSends("VideoClose_CallBack");
  EXPECT_TRUE(ears.enabled());
  EXPECT_TRUE(carEars.enabled());

  // A failed host call leaves the sound off all the same.
  host().setMode("absent");
  ADManager::ShowAD(ADName::BuyFuelVideo, [] {});
  EXPECT_FALSE(ears.enabled());
  // A refused request does not touch it.
  hostSends("VideoClose_CallBack");
  ADManager::ShowAD(ADName::AutoAD, {}, {}, true);
  EXPECT_TRUE(ears.enabled());
}
