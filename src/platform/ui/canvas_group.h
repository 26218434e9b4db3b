#pragma once
// Fades and locks a whole subtree of widgets at once: the alpha multiplies into every graphic
// below, `interactable` off makes every button and slider below refuse the pointer, and
// `blocksRaycasts` off lets the pointer pass through the subtree as if it were not there.
// Panel animations fade through this (UiTween adds one when it animates alpha).
#include "platform/core/reflect.h"

namespace engine {

class GameObject;

class CanvasGroup : public Behaviour {
  SPOTON_COMPONENT(CanvasGroup, Behaviour)
 public:
  float alpha() const { return alpha_; }
  void setAlpha(float a);
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

  // Product of the alphas of enabled groups on `o` and its ancestors (1 when there are none).
  static float alphaAt(const GameObject& o);
  // False when an enabled group on `o` or above it has interactable off.
  static bool interactableAt(const GameObject& o);
  // False when an enabled group on `o` or above it has blocksRaycasts off.
  static bool blocksRaycastsAt(const GameObject& o);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace engine
