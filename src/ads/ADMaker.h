#pragma once
// ADMaker: requests one placement for the scene object it sits on, without callbacks and with
// the restriction rules off: on its first frame, each time it is enabled, or on each click of
// the object's button (ShowTime). An object without a button never requests with OnClick.
#include <cstdint>

#include "ads/ADName.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

enum class ADShowPoint : int32_t { OnFirstFrame = 0, OnEnabled = 1, OnClick = 2 };

class ADMaker : public engine::Behaviour {
  SPOTON_COMPONENT(ADMaker, engine::Behaviour)

 public:
  ADShowPoint ShowTime = ADShowPoint::OnEnabled;
  ADName AD = ADName::None;

  void onCreate() override;
  void onStart() override;
  void onEnable() override;

 private:
  void Request();
};
