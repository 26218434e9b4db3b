#include "scenes/game_registry.h"

#include "ads/ADManager.h"
#include "ads/AdsSetup.h"
#include "ads/NativeTimer.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "localization/ChineseLocalizer.h"
#include "pages/PagesSetup.h"
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "scenes/fuel_ui.h"
#include "scenes/level_scenes.h"
#include "scenes/menu_scene.h"

namespace {

// The advertising objects that live for the whole run: the dispatcher "ADManager" (the host
// answers it by name), the timed advert and the two stub providers. They are made before the
// first scene and kept across loads at once, so that they are there from the first frame of
// whatever scene comes first; each one's own single-instance rule removes any later copy.
void placeLongLivedAdObjects(engine::Engine& e) {
  engine::keepAcrossLoads(ADManager::CreateInstance().gameObject());
  auto make = [&e](const char* name) -> engine::GameObject& {
    engine::GameObject& o = engine::world::createObject(e, name);
    e.keepAcrossLoads(o);
    return o;
  };
  make("NativeTimer").addComponent<NativeTimer>();
  make("adMobManager").addComponent<adMobManager>();
  make("chart_Ads").addComponent<chart_Ads>();
}

}  // namespace

void registerGame(engine::Engine& engine) {
  RegisterAdsTypes();
  RegisterPageTypes();
  RegisterMenuTypes();
  installChineseLocalization(engine);
  registerEconomyTemplates(engine);
  engine.addStartupHook([&engine] { placeLongLivedAdObjects(engine); });
  registerMenuScene(engine);
  registerLevelScenes(engine);
}
