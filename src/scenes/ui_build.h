#pragma once
// Small helpers that scene builders use to lay out widgets on the 1280 x 720 canvas.
//
// Positions are widget centres in the parent widget's space, measured from the parent's
// top-left corner (y down), so under a root canvas they are canvas units.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace engine {
class RectTransform;
class UiTween;
}  // namespace engine

namespace ui_build {

// Colours of the game's interface.
namespace palette {
inline constexpr engine::Color kBackdrop{0.05f, 0.07f, 0.12f, 0.72f};  // behind dialogs
inline constexpr engine::Color kCard{0.12f, 0.17f, 0.27f, 0.96f};
inline constexpr engine::Color kButton{0.18f, 0.46f, 0.85f, 1};
inline constexpr engine::Color kAccent{0.98f, 0.70f, 0.12f, 1};
inline constexpr engine::Color kGood{0.20f, 0.70f, 0.35f, 1};
inline constexpr engine::Color kDanger{0.85f, 0.25f, 0.22f, 1};
inline constexpr engine::Color kMuted{0.35f, 0.38f, 0.45f, 1};
inline constexpr engine::Color kText{1, 1, 1, 1};
inline constexpr engine::Color kLock{0.03f, 0.04f, 0.07f, 0.78f};
}  // namespace palette

// A root canvas object (RectTransform + Canvas).
engine::GameObject& canvas(engine::Engine& e, const std::string& name, int sortOrder = 0);
// A widget of `size` centred at `centre` in the parent's space.
engine::GameObject& widget(engine::GameObject& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size);
// A widget filling its parent.
engine::GameObject& fill(engine::GameObject& parent, const std::string& name);
// An Image.
engine::Image& image(engine::GameObject& o, const std::string& sprite, engine::Color color);
// A text label on its own widget.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 centre,
                    engine::Vec2 size, int fontSize = 28, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A square icon (preserveAspect on), not catching the pointer.
engine::Image& icon(engine::GameObject& parent, const std::string& name, const std::string& sprite, engine::Vec2 centre,
                    float side, engine::Color color = palette::kText);
// An image button with its caption as a child object "Text" (empty text: no caption).
engine::Button& button(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 centre,
                       engine::Vec2 size, engine::Color color = palette::kButton, int fontSize = 28);
// The caption of a button made by button().
engine::Text* caption(engine::Button& b);
// A panel animation on `o`: scale from `fromScale` to 1 over 0.25 s of real time.
engine::UiTween& popIn(engine::GameObject& o, float fromScale = 0.85f);
// A panel animation on `o`: anchored position slides in from `offset` away.
engine::UiTween& slideIn(engine::GameObject& o, engine::Vec2 offset, float seconds = 0.3f);

}  // namespace ui_build
