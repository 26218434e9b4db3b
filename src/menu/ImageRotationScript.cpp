/*
 * Stores a handle to its own object, then starts a routine each frame that waits one frame and
 * ends.
 */
#include "menu/ImageRotationScript.h"

void ImageRotationScript::reflect(engine::Reflector<ImageRotationScript>& r) {
  r.field("mainTransform", &ImageRotationScript::mainTransform);
}

void ImageRotationScript::onStart() { mainTransform = &gameObject(); }

void ImageRotationScript::onUpdate() { startRoutine(LoadingDisplay()); }

engine::Routine ImageRotationScript::LoadingDisplay() { co_await engine::nextFrame(); }
