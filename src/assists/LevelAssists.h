#pragma once
// Puts the driving assists into a level scene: called by the level scene builder once the
// scene's HUD, vehicles and cameras exist. Each assist checks its own switch (AssistSettings);
// the widgets are made whatever the switches say, so that turning one on in the settings takes
// effect at the next level start.
//
// In a scene loaded for a replay (ReplayPlayer::pending() set), the replay player and its bar
// take the place of the recorder and the driving controls.
#include <vector>

#include "platform/core/object.h"

namespace engine {
class Button;
class Engine;
class GameObject;
}  // namespace engine

// The parts of the level's HUD the assists hang their widgets on and listen to. The canvas
// holds the HUD readouts in a child "HUD".
struct AssistsHud {
  engine::Handle<engine::GameObject> canvas, controls, completePanel, failedPanel;
  engine::Handle<engine::GameObject> dashboard;  // shown in the cockpit view
  engine::Handle<engine::Button> reverseButton, completeRetry, failedRetry;
};

void installLevelAssists(engine::Engine& e, const AssistsHud& hud, engine::GameObject& mainCamera,
                         const std::vector<engine::Handle<engine::GameObject>>& vehicles);
// Registers the assist components by name (inspection and automation).
void registerAssistTypes();
