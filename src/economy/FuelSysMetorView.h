#pragma once
// FuelSysMetorView: a fuel gauge. It follows the fuel model through its change event, draws the
// amount through an exchangeable part (a dial or a bar), opens the refill panel when pressed,
// and shows "无限燃油:" with the remaining time while the unlimited window runs (refreshed once
// a second of real time, so also while the game is paused).
//
// The fuel model must exist by the gauge's first frame; without one the gauge logs an error
// and stays as built.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class BaseMetorPart;
class FuelSysMediator;

namespace engine {
class Button;
class Text;
}  // namespace engine

class FuelSysMetorView : public engine::Behaviour {
  SPOTON_COMPONENT(FuelSysMetorView, engine::Behaviour)

 public:
  engine::Handle<BaseMetorPart> metorPart;
  engine::Handle<engine::Button> button;  // on the gauge's own object, found on the first frame
  engine::Handle<engine::Text> infiFuelText;
  engine::RoutineId trackInfiFuel = 0;    // the running text routine, 0 when none
  engine::Handle<FuelSysMediator> mediator;

  virtual void OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel);

  void onStart() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  engine::Routine TrackInfiFuel();
  void StartTrack();
  void StopTrack();
  int subscription_ = 0;
};
