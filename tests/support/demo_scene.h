#pragma once
// Small scenes made only of the renderer's own parts, for the render smoke test, the render
// benchmark and a look at the renderer without the game (not part of the game's scene list).
namespace engine {

class Engine;
class GameObject;

// A parking lot the size of a level: ground, roads with markings, a parking bay with its
// marker and a 3D label, cones, kerbs, barriers, buildings, trees, lamp posts, a car built
// from rounded boxes and wheels, the sun, sky and fog, and a chase-style camera. Roughly 600
// mesh renderers in a few dozen shapes.
void buildDemoLevel(Engine& engine);

// A HUD over it: panels (rounded, bordered, gradient), Latin and Chinese text with rich-text
// tags, a fuel gauge with a radial fill, horizontal and vertical bars, icons and buttons.
// Returns the canvas object.
GameObject& buildDemoHud(Engine& engine);

// A menu-like screen of Chinese text: a title, a grid of buttons with labels and a paragraph,
// using a few hundred distinct characters (what the glyph-atlas benchmark fills).
GameObject& buildDemoMenu(Engine& engine);

}  // namespace engine
