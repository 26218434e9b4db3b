#pragma once
// The menu scene, build index 0 "Menu": home, vehicle selection, mode selection, the career and
// time-challenge level pages, garage, cash store, settings, info panel, exit dialog, start
// prompt and loading indicator, all driven by GameManager (see menu/GameManager.h), with the
// garage vehicles of assets/menu.json.
//
// Object names are part of the automation interface (tests click "Canvas/Home/Start" and so
// on); the layout is this file's own.
namespace engine {
class Engine;
}

inline constexpr int kMenuSceneIndex = 0;

void registerMenuScene(engine::Engine& engine);

// Makes the menu's and the economy's component classes known by name to the automation
// interface (`inspect_static` "StartPromp", "FuelSysMediator", ...) before any instance exists.
void RegisterMenuTypes();
