// The desktop host's banner advert in a level: it keeps clear of the HUD's readouts as well as
// its controls, whichever steering the player uses.
#include "level_fixture.h"

#include "platform/host/desktop_host.h"
#include "platform/ui/rect_transform.h"

namespace level_test {
namespace {

bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

class HudBannerTest : public LevelTest {
 protected:
  ~HudBannerTest() override { DesktopHost::configure({}); }
};

TEST_F(HudBannerTest, TheBannerCoversNoReadoutWithAnySteering) {
  DesktopHostSetup setup;
  setup.bannerShowMethods = {"ShowBanner"};
  setup.brand = "banner";
  DesktopHost::configure(setup);
  for (int steering : {1, 2, 3}) {
    SCOPED_TRACE(steering);
    freshEngine();
    ASSERT_TRUE(world::system<HostBridge>().setMode("desktop"));
    PlayerPrefs::SetInt(PrefKeys::Controll, steering);
    choose(1, 2, 0);
    load(1);
    world::system<HostBridge>().call("ShowBanner", {"Banner"});
    // As the level opens, after its intro, and driving.
    for (int moment = 0; moment < 3; ++moment) {
      SCOPED_TRACE(moment);
      if (moment == 1) seconds(6);
      if (moment == 2) startDriving();
      frames(3);
      GameObject* root = world::findByName(DesktopHost::kRootName, true);
      ASSERT_NE(root, nullptr);
      GameObject* banner = root->findChild("Banner");
      ASSERT_TRUE(banner && banner->activeInHierarchy()) << "the banner is shown somewhere";
      const Rect b = banner->getComponent<RectTransform>()->canvasRect();
      for (const char* readout : {"CollisionText", "ClockText", "StageText", "DistanceText", "GearText"}) {
        GameObject* o = world::findByName(readout, true);
        ASSERT_NE(o, nullptr) << readout;
        if (!o->activeInHierarchy()) continue;
        EXPECT_FALSE(overlaps(b, o->getComponent<RectTransform>()->canvasRect()))
            << readout << " under the banner at " << b.min.x << ", " << b.min.y;
      }
    }
  }
}

}  // namespace
}  // namespace level_test
