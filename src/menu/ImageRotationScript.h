#pragma once
// ImageRotationScript: sits on the loading indicators that the menu and the level controller
// show while a scene loads. It keeps its own transform and, every frame, runs a one-frame
// routine "LoadingDisplay"; the indicator's motion itself comes from a panel animation on the
// same object, not from this component.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ImageRotationScript : public engine::Behaviour {
  SPOTON_COMPONENT(ImageRotationScript, engine::Behaviour)

 public:
  engine::Handle<engine::GameObject> mainTransform;  // the indicator's own object

  void onStart() override;
  void onUpdate() override;

 private:
  engine::Routine LoadingDisplay();
};
