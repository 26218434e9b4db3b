// The host bridge: calls out to the host application and named messages back into the game.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/engine_fixture.h"
#include "platform/host/host_bridge.h"
#include "platform/host/scripted_host.h"

namespace {

// Checks both directions of HostBridge: calls out through whichever host is installed, and
// messages back to a handler on a named object. Receiver stores the messages it gets, and
// ThrowingHost fails both when called and at the start of a frame. Tests change the host with
// setHost or by mode name. Calls are recorded twice, by the bridge and by the scripted host, and
// each record is emptied by its own reader.
class Receiver : public engine::Behaviour {
  SPOTON_COMPONENT(Receiver, engine::Behaviour)
 public:
  std::vector<std::string> got;
  void Answer(std::string value) { got.push_back(value); }
};
// Messages find their handler by this string, so it must match the name passed to sendToGame.
void Receiver::reflect(engine::Reflector<Receiver>& r) { r.handler("Answer", &Receiver::Answer); }

class ThrowingHost : public engine::Host {
 public:
  std::string_view modeName() const override { return "throwing"; }
  bool call(const engine::HostCall&) override { throw std::runtime_error("no such method"); }
  void beginFrame() override { throw std::runtime_error("broken overlay"); }
};

class HostBridgeTest : public testing_support::EngineTest {
 protected:
  engine::HostBridge& bridge() { return engine::world::system<engine::HostBridge>(); }
};

}  // namespace

TEST_F(HostBridgeTest, EveryCallFailsQuietlyWithoutAHost) {
  EXPECT_EQ(bridge().modeName(), "absent");
  EXPECT_FALSE(bridge().call("BuyFuelVideo"));
  bridge().setHost(std::make_unique<ThrowingHost>());
  EXPECT_FALSE(engine::HostBridge::callHost("SetPolicy", {"Policy", "setPolicy", "-1"}));
  // The step makes the host's beginFrame throw, and the exception must not leave the frame loop.
  EXPECT_NO_THROW(steps(1));
  EXPECT_TRUE(engine::Log::captured().empty());

  auto records = bridge().callsSince();
  // One call had no host and the other threw; both are recorded, with reached false.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].call, (engine::HostCall{"SetPolicy", {"Policy", "setPolicy", "-1"}}));
  EXPECT_FALSE(records[0].reached);
  EXPECT_FALSE(records[1].reached);
  EXPECT_TRUE(bridge().callsSince().empty());
}

TEST_F(HostBridgeTest, TheScriptedHostRecordsCallsUntilTaken) {
  ASSERT_TRUE(bridge().setMode("scripted"));
  ASSERT_NE(bridge().scripted(), nullptr);
  EXPECT_TRUE(bridge().call("LaunchAD"));
  EXPECT_TRUE(bridge().call("SetEmail", {"Email", "setEmail", "-1"}));
  auto calls = bridge().scripted()->takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (engine::HostCall{"LaunchAD", {}}));
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"Email", "setEmail", "-1"}));
  EXPECT_TRUE(bridge().scripted()->takeCalls().empty());
  // Taking the scripted host's calls leaves the bridge's own record intact.
  EXPECT_TRUE(bridge().callsSince()[0].reached);
}

TEST_F(HostBridgeTest, ModesByNameIncludingRegisteredOnes) {
  // An unknown name returns false and keeps the current mode.
  EXPECT_FALSE(bridge().setMode("desktop-not-registered"));
  EXPECT_EQ(bridge().modeName(), "absent");
  engine::HostBridge::registerMode("throwing", [](engine::Engine&) { return std::make_unique<ThrowingHost>(); });
  EXPECT_TRUE(bridge().setMode("throwing"));
  EXPECT_EQ(bridge().modeName(), "throwing");
  auto names = engine::HostBridge::modeNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "throwing"), names.end());
  bridge().setHost(nullptr);
  EXPECT_EQ(bridge().modeName(), "absent");
}

TEST_F(HostBridgeTest, HostMessagesArriveBetweenFramesAtTheNamedActiveObject) {
  // The inactive object is created first, so a lookup by name that ignored the active state would
  // pick the wrong one.
  auto& inactive = engine::GameObject::create("Policy");
  auto& hidden = inactive.addComponent<Receiver>();
  inactive.setActive(false);
  auto& active = engine::GameObject::create("Policy");
  auto& r = active.addComponent<Receiver>();

  bridge().sendToGame("Policy", "Answer", std::string("-1"));
  EXPECT_TRUE(r.got.empty());  // not during the call
  steps(1);
  EXPECT_EQ(r.got, (std::vector<std::string>{"-1"}));
  EXPECT_TRUE(hidden.got.empty());

  // A message to a name nobody has is logged and dropped without an exception.
  bridge().sendToGame("Nobody", "Answer", std::string("x"));
  EXPECT_NO_THROW(steps(1));
  EXPECT_TRUE(logged("Nobody"));
}
