#pragma once
// The economy's scene pieces: the fuel gauge for a HUD, and the object templates "Toast" (the
// notice of CommonToast), "FuelFillPanel" (the refill panel FuelSysMediator opens) and
// "FuelFragment" (a node of the panel's video track).
namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// Registers the three templates with the engine. registerGame does this once; tests that build
// scenes by hand call it themselves.
void registerEconomyTemplates(engine::Engine& engine);

// A fuel gauge under `hudParent` (a widget of a canvas): a dial with a needle and a fill ring,
// the unlimited-fuel text below it, and a button that opens the refill panel. It is placed at
// the parent's top-right corner, 150 x 150; move its RectTransform to put it elsewhere.
// Also puts a fuel model ("FuelSysMediator") into the scene being built: the first model of
// the run keeps itself across loads and any later copy removes itself, so every scene that
// shows a gauge can carry one.
engine::GameObject& buildFuelGauge(engine::Engine& engine, engine::GameObject& hudParent);

// The fuel model's object for a scene (see buildFuelGauge).
engine::GameObject& buildFuelModel(engine::Engine& engine);
