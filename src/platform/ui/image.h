#pragma once
// A UI picture: a sprite by name (the renderer resolves names to pictures; "" draws a plain
// rectangle in the colour) and, for the Filled type, how much of it shows.
//
// Fill: `fillAmount` 0..1 of the picture is shown, growing from `fillOrigin` — for Horizontal
// 0 = left, 1 = right; for Vertical 0 = bottom, 1 = top; for the radial methods 0 = bottom,
// 1 = right, 2 = top, 3 = left — clockwise or not. Gauges set the amount every update.
#include <string>

#include "platform/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
  SPOTON_COMPONENT(Image, Graphic)
 public:
  const std::string& sprite() const { return sprite_; }
  void setSprite(std::string name);
  ImageType type() const { return type_; }
  void setType(ImageType t);
  // Clamped to 0..1. Only a Filled image draws it, but the value is kept for any type.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m);
  int fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(int origin);
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool on);
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool on);

 private:
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  float fillAmount_ = 1;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

}  // namespace engine
