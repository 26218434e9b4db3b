/*
 * Hands the start-up configuration to the advertising and mail classes, and registers the
 * advertising types by name.
 */
#include "ads/AdsSetup.h"

#include "ads/ADCensor.h"
#include "ads/ADMaker.h"
#include "ads/ADManager.h"
#include "ads/MyDebugger.h"
#include "ads/NativeTimer.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "pages/EmailManager.h"
#include "platform/config/config.h"
#include "platform/core/log.h"

void ConfigureAds(const engine::Config& config) {
  AdServiceSettings services = AdServiceSettings::FromConfig(config);
  // The note has to be taken before the settings are moved away below.
  if (std::string note = services.UnconfiguredNote(); !note.empty()) engine::Log::info(note);
  ADCensor::SetServiceSettings(std::move(services));
  // Only ever switches the flag on; a false or absent setting leaves debugMode as it was.
  if (config.getBool("debug.enabled", false)) MyDebugger::debugMode = true;
  EmailManager::SetDefaultMailSuffix(config.getString("support.mail_suffix", EmailManager::kBuiltInMailSuffix));
}

void RegisterAdsTypes() {
  engine::registerType<ADManager>();
  engine::registerType<ADCensor>();
  engine::registerType<NativeTimer>();
  engine::registerType<ADMaker>();
  engine::registerType<adMobManager>();
  engine::registerType<chart_Ads>();
  MyDebugger::registerType();
}
