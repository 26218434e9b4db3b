#pragma once
// FuelSysViewFragment: one node of the refill panel's video track. It shows its number and,
// when it stands for the current video count, the marker (the carrier image's object).
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class FuelSysViewFragment : public engine::Behaviour {
  SPOTON_COMPONENT(FuelSysViewFragment, engine::Behaviour)

 public:
  int fragmentID = 0;
  engine::Handle<engine::Text> progressLable;
  engine::Handle<engine::Image> carrierImage;  // its object is the current-position marker

  void Init(int id, bool isCurrentPos);
  void SetInCurrentPos(bool value);
  void OnUpdateView();
};
