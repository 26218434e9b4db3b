/*
 * Applies the configuration file to the engine's services, the renderer and the game's content in
 * three separate steps, because the caller has to open the window and the preference store between
 * them. Text settings are matched against fixed words, with a warning for an unknown one, and
 * numbers are limited to their range. The host mode that was finally accepted is handed back so
 * the caller can act on it.
 */
#include "game_startup.h"

#include <algorithm>
#include <string>

#include "ads/AdsSetup.h"
#include "platform/audio_sdl/builtin_clips.h"
#include "platform/config/config.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/host_bridge.h"
#include "platform/render/render_system.h"
#include "platform/web/web_client.h"
#include "scenes/desktop_host_content.h"
#include "scenes/game_registry.h"

std::string configureServices(engine::Engine& eng, const engine::Config& config, bool automation) {
  auto& web = eng.system<engine::WebClient>();
  web.setCaFile(config.getString("services.ca_file"));
  web.setMode(automation ? engine::WebMode::Canned : engine::WebMode::Live);

  auto& host = eng.system<engine::HostBridge>();
  // Automation overrides host.mode from the file, so a scripted run does not depend on the
  // player's configuration.
  std::string hostMode = automation ? "scripted" : config.getString("host.mode", "desktop");
  if (!host.setMode(hostMode)) {
    engine::Log::error("unknown host mode \"" + hostMode + "\" in the configuration; no host is used");
    // hostMode is changed along with the host, so the returned name matches the mode in use and
    // not the refused one.
    hostMode = "absent";
    host.setMode(hostMode);
  }
  return hostMode;
}

void configureRenderer(engine::RenderSystem& renderer, const engine::Config& config) {
  // "auto" matches no branch that calls the renderer, so its own setting stays; an unknown word
  // does the same after a warning.
  const std::string mode = config.getString("render.dynamic_resolution", "auto");
  if (mode == "on") {
    renderer.setDynamicResolution(engine::DynamicResolution::On);
  } else if (mode == "off") {
    renderer.setDynamicResolution(engine::DynamicResolution::Off);
  } else if (mode != "auto") {
    engine::Log::warning("render.dynamic_resolution is \"" + mode + "\"; it takes auto, on or off (auto is used)");
  }
  const std::string aa = config.getString("render.anti_aliasing", "auto");
  if (aa == "multisample") {
    renderer.setAntiAliasing(engine::AntiAliasing::Multisample);
  } else if (aa == "edge") {
    renderer.setAntiAliasing(engine::AntiAliasing::EdgeFilter);
  } else if (aa == "off") {
    renderer.setAntiAliasing(engine::AntiAliasing::Off);
  } else if (aa != "auto") {
    engine::Log::warning("render.anti_aliasing is \"" + aa + "\"; it takes auto, multisample, edge or off (auto is used)");
  }
  const int floor = config.getInt("render.scene_scale_floor", 50);
  if (floor < 25 || floor > 100)
    engine::Log::warning("render.scene_scale_floor is " + std::to_string(floor) + "; it takes 25 to 100 (limited to that)");
  // The file gives a percentage and the renderer takes a fraction: 50 becomes 0.5, and 10 is
  // raised to 25 and becomes 0.25.
  renderer.setSceneScaleFloor(static_cast<float>(std::clamp(floor, 25, 100)) / 100.0f);
  // Without the key the setter is not called at all, so the renderer keeps its own goal and the 16
  // below does not replace it.
  if (config.has("render.frame_time_ms")) {
    const int ms = config.getInt("render.frame_time_ms", 16);
    if (ms < 4 || ms > 100)
      engine::Log::warning("render.frame_time_ms is " + std::to_string(ms) + "; it takes 4 to 100 (limited to that)");
    renderer.setFrameTimeGoalMs(static_cast<float>(std::clamp(ms, 4, 100)));
  }
}

void configureGame(engine::Engine& eng, const engine::Config& config) {
  ConfigureAds(config);
  configureDesktopHost(config);
  // The synthesised sounds, with or without a sound device, so clips last as long headless.
  engine::registerBuiltInClips();
  registerGame(eng);
}
