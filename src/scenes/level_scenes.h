#pragma once
// The level scenes, build indices 1 to 6, in pairs by level band (1-2 for levels 0-9, 3-4 for
// 10-19, 5-6 for 20-29; every scene holds all 30 levels, since next and retry stay in their
// pair whatever the level). Each is made from assets/levels.json and assets/vehicles.json:
// the two road layouts, every level's group of obstacles, start point, end marker with its
// parking goal and finish marker, the vehicles, crash zones, stones, cameras, sounds and the
// UI of level_hud.h, all wired to the level components.
namespace engine {
class Engine;
}

inline constexpr int kFirstLevelScene = 1;
inline constexpr int kLastLevelScene = 6;

// Registers scenes 1..6 ("Level1".."Level6") and the level component classes by name.
void registerLevelScenes(engine::Engine& engine);
// Builds the objects of level scene `buildIndex` into the scene being loaded.
void buildLevelScene(engine::Engine& engine, int buildIndex);
