#pragma once
// FuelSysFillView: the refill panel, made from an object template by
// FuelSysMediator::OpenFillFuelPanel and initialised with a title and the model.
//
// Buttons: coin refill (fills the tank when fuel is missing and no window runs), video refill
// (requests the refill video unless the window runs; also with a full tank, since the video
// still counts toward the window), close (destroys the panel). A refused press shows the toast
// "燃油已满!". The track shows nodes 0 .. N-1 for the N videos that start the window and an end
// node N; the marker stands on the node of the current video count, or on the end node while
// the window runs. The nodes are made once per panel, afterwards only re-marked.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class FuelSysMediator;
class FuelSysViewFragment;

namespace engine {
class Button;
class HorizontalLayoutGroup;
class Text;
}  // namespace engine

class FuelSysFillView : public engine::Behaviour {
  SPOTON_COMPONENT(FuelSysFillView, engine::Behaviour)

 public:
  std::vector<engine::Handle<FuelSysViewFragment>> fragments;
  engine::Handle<engine::Text> buyFuelText;
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Text> infiFuelText;
  engine::Handle<engine::Button> buyFuelBtn;
  engine::Handle<engine::Button> buyFuelWithADBtn;
  engine::Handle<engine::Button> closeBtn;
  std::string fragmentPrototype = "FuelFragment";  // object template of a track node
  engine::Handle<engine::HorizontalLayoutGroup> fragmentParent;
  engine::Handle<FuelSysViewFragment> endPoint;
  engine::Handle<FuelSysMediator> mediator;
  engine::RoutineId trackInfiFuel = 0;

  void Init(const std::string& titleContent, FuelSysMediator& model);
  void OnUpdateView();

  // The three presses (bound to the buttons on creation).
  void OnBuyFuelWithADPress();
  void OnBuyFuelPress();
  void OnClosePress();

  void onCreate() override;

 private:
  void RebuildTrack();
  engine::Routine TrackInfiFuel();
};
