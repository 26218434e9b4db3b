// The desktop host answers the game's calls as a phone's host would.
#include <gtest/gtest.h>

#include "platform/host/host_bridge.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class Receiver : public Behaviour {
  SPOTON_COMPONENT(Receiver, Behaviour)
 public:
  std::vector<std::string> got;
  void Video_CallBack(std::string) { got.push_back("watched"); }
  void VideoClose_CallBack(std::string) { got.push_back("closed"); }
  void setEmail(std::string v) { got.push_back("email " + v); }
};
void Receiver::reflect(Reflector<Receiver>& r) {
  r.handler("Video_CallBack", &Receiver::Video_CallBack)
      .handler("VideoClose_CallBack", &Receiver::VideoClose_CallBack)
      .handler("setEmail", &Receiver::setEmail);
}

}  // namespace

TEST_F(EngineTest, DesktopHostRewardsVideosClosesAdvertsAndAnswersPageQueries) {
  Receiver& ads = eng->createObject("ADManager").addComponent<Receiver>();
  Receiver& mail = eng->createObject("Email").addComponent<Receiver>();
  HostBridge& bridge = eng->system<HostBridge>();
  ASSERT_TRUE(bridge.setMode("desktop"));

  EXPECT_TRUE(bridge.call("FreeModeVideo"));
  EXPECT_TRUE(ads.got.empty()) << "answers arrive between frames";
  eng->step(0.02);
  EXPECT_EQ(ads.got, (std::vector<std::string>{"watched", "closed"}));

  ads.got.clear();
  EXPECT_TRUE(bridge.call("BackToMainAD"));
  EXPECT_TRUE(bridge.call("SetEmail", {"Email", "setEmail", "-1"}));
  eng->step(0.02);
  EXPECT_EQ(ads.got, (std::vector<std::string>{"closed"})) << "an interstitial pays nothing";
  EXPECT_EQ(mail.got, (std::vector<std::string>{"email -1"}));

  EXPECT_TRUE(bridge.call("Policy"));
  EXPECT_FALSE(bridge.call("NoSuchMethod"));
}
