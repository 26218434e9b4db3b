#pragma once
// Everything the game registers with a fresh engine: scenes by build index, object templates,
// component classes and start-up hooks.
namespace engine {
class Engine;
}

void registerGame(engine::Engine& engine);

// The protocol test scene: a few objects, a button, a routine and a trigger. Not part of the
// game's scene list; the app registers it only for --test-scene.
inline constexpr int kTestSceneIndex = 100;
void registerTestScene(engine::Engine& engine);
