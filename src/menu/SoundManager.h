#pragma once
// SoundManager: the settings panel. A master-volume slider, three steering methods shown as
// on/off button pairs (1 steering wheel, 2 touch arrows, 3 tilt) and three graphics quality
// buttons (levels 2, 3 and 5) with the chosen one in yellow. Every choice is stored at once;
// the volume goes to the audio listener and a quality press to the platform, while the steering
// method reaches the vehicle when a level starts or resumes.
//
// A store without "controll" at all gets 2 (touch arrows) when the panel first shows; an
// unknown stored value leaves the looks as the scene has them. The stored quality is only used
// to colour the buttons: nothing applies it to the platform at start-up.
#include <array>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine

class SoundManager : public engine::Behaviour {
  SPOTON_COMPONENT(SoundManager, engine::Behaviour)

 public:
  static constexpr engine::Color kHighlight{1, 0.92156863f, 0.015686275f, 1};

  engine::Handle<engine::Slider> soundvol;
  engine::Handle<engine::GameObject> wheelSteerON, wheelSteerOFF, ArrowSteerON, ArrowSteerOFF, TiltON, TiltOFF;
  engine::Handle<engine::Image> goodImg, bestImg, FantasticImg;
  std::array<engine::Color, 3> qualitycol{};  // normal colours of the good, best, fantastic buttons

  void setSoundVol();
  void ControllMenuWheel();
  void ControllMenuTouch();
  void ControllMenuTilt();
  void SetQualityLevel(int id);

  void onStart() override;

 private:
  void ShowSteering(int method);
  void ColourQuality(int level);
};
