#include "platform/engine.h"
#include "scenes/game_registry.h"

void registerTestScene(engine::Engine& engine) {
  engine.scenes().registerScene(kTestSceneIndex, "ProtocolTest", [](engine::Engine& e) { e.createObject("TestRoot"); });
}
