#pragma once
// The start-up both programs share, the desktop one (main.cpp) and the browser one
// (web/web_main.cpp), so that what the game is handed cannot drift apart between them: the web
// client's and the host's modes, the renderer's settings, the adverts' rules, the desktop host's
// placements and pages, the built-in sounds and the game's scenes. Each program keeps only what is
// its own (command line, window, data folder, loop).
//
//   engine::Config config = engine::Config::load(file);
//   configureServices(eng, config, automation);   // before the window opens
//   ... open the window, then configureRenderer(*renderer, config) ...
//   ... open the preference store ...
//   configureGame(eng, config);                    // then eng.start(0)
#include <string>

namespace engine {
class Config;
class Engine;
class RenderSystem;
}  // namespace engine

// The web client (CA file; live requests, or canned answers under automation) and the host
// (host.mode, "desktop" unless configured; "scripted" under automation). An unknown host mode
// is logged and no host is used. Returns the host mode in use.
std::string configureServices(engine::Engine& eng, const engine::Config& config, bool automation);

// The renderer's settings from the configuration file (see assets/config.sample.toml); bad
// values are reported and the defaults kept.
void configureRenderer(engine::RenderSystem& renderer, const engine::Config& config);

// The adverts' rules and services, the desktop host's placements and pages, the built-in
// sounds and the game's scenes, ready for eng.start().
void configureGame(engine::Engine& eng, const engine::Config& config);
