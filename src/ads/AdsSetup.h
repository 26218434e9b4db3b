#pragma once
// Start-up hooks of the advertising code, for the app to call before the first scene.
namespace engine {
class Config;
}

// The outside services' hosts, id and key (services.*), and debug.enabled, which turns on the
// rule log lines (MyDebugger) without letting any advert through. Secrets stay in memory and
// are never logged.
void ConfigureAds(const engine::Config& config);

// Makes every advertising class known by name to the automation interface (`inspect_static`
// "ADManager", "ADCensor", "MyDebugger", ...) before any instance exists.
void RegisterAdsTypes();
