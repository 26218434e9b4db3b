#pragma once
// A push button: a click (press and release on the same button, see UiSystem) runs onClick's
// listeners while the button is interactable.
//
// Scene builders bind handlers by name through the target class's handler table:
//   engine::bindClick(resumeButton, levelManager, "ResumeMenu");
//   engine::bindClick(modeButton, gameManager, "SetMode", 2);
// A name the class does not answer throws std::invalid_argument at once.
#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

class Button : public Selectable {
  SPOTON_COMPONENT(Button, Selectable)
 public:
  UiEvent<> onClick;

  // Runs the click as if the pointer had done it: nothing when not interactable.
  void press();

  void onPointerClick(const PointerEventData& e) override;
};

void bindClick(Button& button, Component& target, std::string method, MessageArg arg = {});

}  // namespace engine
