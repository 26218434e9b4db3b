#include "ads/AdsSetup.h"

#include "ads/ADCensor.h"
#include "ads/ADMaker.h"
#include "ads/ADManager.h"
#include "ads/ClearPackageData.h"
#include "ads/EmailManager.h"
#include "ads/MoreGameManager.h"
#include "ads/MyDebugger.h"
#include "ads/NativeTimer.h"
#include "ads/PolicyManager.h"
#include "ads/UserAgreeMgr.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "platform/config/config.h"

void ConfigureAds(const engine::Config& config) {
  ADCensor::SetServiceSettings(AdServiceSettings::FromConfig(config));
  if (config.getBool("debug.enabled", false)) MyDebugger::debugMode = true;
}

void RegisterAdsTypes() {
  engine::registerType<ADManager>();
  engine::registerType<ADCensor>();
  engine::registerType<NativeTimer>();
  engine::registerType<ADMaker>();
  engine::registerType<UserAgreeMgr>();
  engine::registerType<PolicyManager>();
  engine::registerType<MoreGameManager>();
  engine::registerType<EmailManager>();
  engine::registerType<ClearPackageData>();
  engine::registerType<adMobManager>();
  engine::registerType<chart_Ads>();
  MyDebugger::registerType();
}
