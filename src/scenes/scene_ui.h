#pragma once
// Small builders for the UI trees of scene builders: a widget with its rect, pictures, labels
// and buttons with a caption. Positions are canvas units (1280 x 720, y down) from the anchor.
#include <string>

#include "platform/core/math.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Text;
class UiTween;
}  // namespace engine

namespace scene_ui {

using engine::Vec2;

// Anchor points of the parent rect.
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// A root Canvas covering the screen.
engine::GameObject& canvas(engine::Engine& e, const std::string& name, int sortOrder = 0);
// A widget with a rect and nothing else (a group).
engine::GameObject& widget(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 anchor,
                           Vec2 position, Vec2 size);
// A widget filling its parent.
engine::GameObject& fill(engine::Engine& e, const std::string& name, engine::GameObject& parent);
engine::Image& image(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 anchor, Vec2 position,
                     Vec2 size, const std::string& sprite, engine::Color color = {1, 1, 1, 1});
engine::Text& label(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 anchor, Vec2 position,
                    Vec2 size, const std::string& text, int fontSize, engine::Color color = {1, 1, 1, 1});
// A rounded button with a caption ("" for none) and, optionally, an icon left of it.
engine::Button& button(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 anchor,
                       Vec2 position, Vec2 size, const std::string& caption, engine::Color color,
                       const std::string& icon = {});
// A round icon button (the driving controls' camera, pause, view and signal buttons), grey
// unless asked otherwise.
engine::Button& roundButton(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 anchor,
                            Vec2 position, float side, const std::string& icon,
                            engine::Color color = {0.3f, 0.33f, 0.4f, 1});
// A panel that opens with a short scale animation: a dimmed full-screen backdrop (it also
// keeps clicks off what lies below) and a rounded card of `size` in the middle. Returns the
// backdrop object (the panel to show and hide); `card` receives the card.
engine::GameObject& modalPanel(engine::Engine& e, const std::string& name, engine::GameObject& parent, Vec2 size,
                               engine::GameObject** card, engine::UiTween** openAnim);
// A forever pulse (scale yoyo) on the object: the start-engine and seat-belt buttons.
engine::UiTween& pulse(engine::GameObject& o, float scale = 1.12f, float periodSeconds = 0.7f);

}  // namespace scene_ui
