/*
 * Sends pointer clicks and direct press() calls through the same interactable check before
 * onClick's listeners run.
 */
#include "platform/ui/button.h"

#include <stdexcept>

#include "platform/core/game_object.h"

namespace engine {

void Button::reflect(Reflector<Button>& r) {
  r.field("onClick", [](const Button& b) -> const std::vector<UiBinding>& { return b.onClick.bindings(); });
}

void Button::press() {
  if (isInteractable()) onClick.invoke();
}

void Button::onPointerClick(const PointerEventData&) { press(); }

void bindClick(Button& button, Component& target, std::string method, MessageArg arg) {
  // Checked before binding, so a name that throws leaves onClick unchanged; the next line moves
  // `method` away.
  detail::checkBindable(target, method, "button '" + button.gameObject().path() + "'");
  button.onClick.bind(target, std::move(method), std::move(arg));
}

}  // namespace engine
