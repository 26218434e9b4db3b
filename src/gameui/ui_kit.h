#pragma once
// The game's UI kit: the builders every screen of the game makes its widgets with (the menu,
// the level HUD, the fuel panels, the assists' pages), and the game's interface colours.
//
// One way of placing, the RectTransform's own (1280 x 720 canvas units, origin top-left, y
// down): a widget's `pivot` point sits `position` away from its parent's `anchor` point; the
// points of a rect run from (0, 0), its top-left corner, to (1, 1), its bottom-right. Two
// shorthands cover what the game's screens need:
//   at(kBottomRight, {-20, -20})   the widget's bottom-right corner 20 units in from the
//                                  parent's (pivot = anchor: the widget keeps to that side);
//   centredAt({640, 170})          the widget's centre 640 right and 170 down of the parent's
//                                  top-left corner (pivot at the centre: pops scale about it).
// Every builder takes (parent, name, place, size, what it shows..., how it looks...).
#include <string>

#include "platform/core/math.h"
#include "platform/ui/text.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class UiTween;
}  // namespace engine

namespace gameui {

using engine::Color;
using engine::Vec2;

// Colours of the game's interface.
namespace palette {
inline constexpr Color kBackdrop{0.05f, 0.07f, 0.12f, 0.72f};  // behind dialogs
inline constexpr Color kCard{0.12f, 0.17f, 0.27f, 1};  // opaque: nothing behind a dialog shows through
inline constexpr Color kButton{0.18f, 0.46f, 0.85f, 1};
inline constexpr Color kAccent{0.98f, 0.70f, 0.12f, 1};
inline constexpr Color kGood{0.20f, 0.70f, 0.35f, 1};
inline constexpr Color kDanger{0.85f, 0.25f, 0.22f, 1};
inline constexpr Color kMuted{0.35f, 0.38f, 0.45f, 1};
inline constexpr Color kText{1, 1, 1, 1};
inline constexpr Color kLock{0.03f, 0.04f, 0.07f, 0.78f};
inline constexpr Color kRoundButton{0.3f, 0.33f, 0.4f, 1};  // the HUD's round icon buttons
}  // namespace palette

// Points of a rect.
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// Where a widget goes in its parent (see the top of this file).
struct Place {
  Vec2 anchor;
  Vec2 position;
  Vec2 pivot;
};
// The widget's `anchor` point `position` away from the parent's `anchor` point.
constexpr Place at(Vec2 anchor, Vec2 position) { return {anchor, position, anchor}; }
// The widget's centre `centre` away from the parent's top-left corner.
constexpr Place centredAt(Vec2 centre) { return {kTopLeft, centre, kCentre}; }

// A root Canvas covering the screen.
engine::GameObject& canvas(engine::Engine& e, const std::string& name, int sortOrder = 0);
// A widget with a rect and nothing else (a group).
engine::GameObject& widget(engine::GameObject& parent, const std::string& name, Place place, Vec2 size);
// A widget filling its parent.
engine::GameObject& fill(engine::GameObject& parent, const std::string& name);
// An Image on an object that already has its rect.
engine::Image& addImage(engine::GameObject& o, const std::string& sprite, Color color);
// A picture on its own widget.
engine::Image& image(engine::GameObject& parent, const std::string& name, Place place, Vec2 size,
                     const std::string& sprite, Color color = palette::kText);
// A text label on its own widget.
engine::Text& label(engine::GameObject& parent, const std::string& name, Place place, Vec2 size,
                    const std::string& text, int fontSize = 28, Color color = palette::kText,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A square icon (preserveAspect on), not catching the pointer.
engine::Image& icon(engine::GameObject& parent, const std::string& name, Place place, float side,
                    const std::string& sprite, Color color = palette::kText);
// A flat image button with its caption as a child object "Text" (empty text: no caption): the
// menu's and the pages' buttons.
engine::Button& button(engine::GameObject& parent, const std::string& name, Place place, Vec2 size,
                       const std::string& text, Color color = palette::kButton, int fontSize = 28);
// A raised button (shadow and a light border) with a caption "Text" ("" for none) and,
// optionally, an icon "Icon" left of it: the level HUD's buttons.
engine::Button& raisedButton(engine::GameObject& parent, const std::string& name, Place place, Vec2 size,
                             const std::string& caption, Color color, const std::string& icon = {});
// A round raised icon button (the driving controls' camera, pause, view and signal buttons).
engine::Button& roundButton(engine::GameObject& parent, const std::string& name, Place place, float side,
                            const std::string& icon, Color color = palette::kRoundButton);
// The caption of a button made by button() or raisedButton().
engine::Text* caption(engine::Button& b);
// A panel that opens with a short scale animation: a dimmed full-screen backdrop (it also
// keeps clicks off what lies below) and a rounded card "Card" of `size` in the middle.
// Returns the backdrop object (the panel to show and hide); `card` receives the card.
engine::GameObject& modalPanel(engine::GameObject& parent, const std::string& name, Vec2 size,
                               engine::GameObject** card, engine::UiTween** openAnim);

// Panel animations.
// Scale from `fromScale` to 1 over 0.25 s of real time.
engine::UiTween& popIn(engine::GameObject& o, float fromScale = 0.85f);
// The anchored position slides in from `offset` away.
engine::UiTween& slideIn(engine::GameObject& o, Vec2 offset, float seconds = 0.3f);
// A forever pulse (scale yoyo): the start-engine and seat-belt buttons.
engine::UiTween& pulse(engine::GameObject& o, float scale = 1.12f, float periodSeconds = 0.7f);

}  // namespace gameui
