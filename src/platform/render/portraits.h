#pragma once
// Portraits: pictures of scene objects that the renderer draws once into sprites of their own,
// so UI Images can show a 3D model (a vehicle card shows the vehicle itself, not a pictogram).
//
// A request names the sprite and the object to draw. The object is drawn with all of its
// children, active or not (an object kept inactive costs the frames nothing and still has its
// portrait), alone, lit from the camera's upper left, on a clear background, framed so that a
// box given in the object's own frame fills the picture. The picture is 2:1 (see
// SpriteLibrary::kPortraitWidth); an Image with preserveAspect keeps it so.
//
// The renderer draws pending portraits at the start of its next frame, before that frame's
// UI, so a menu built with its requests shows them in its very first frame. Until then (and
// where nothing is drawn at all: headless, or the slots are full) the sprite shows its
// fallback icon. A request for a name that already has its portrait is ignored: the picture
// is kept for the renderer's lifetime, across scene loads.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace engine {

class Engine;

struct PortraitRequest {
  std::string sprite;            // the name Images use
  std::string fallbackSprite;    // an icon shown under that name until the picture is drawn
  Handle<GameObject> subject;    // drawn with its children; gone by then: nothing is drawn
  Vec3 boxCentreLocal{0, 0, 0};  // what must fit the picture, in the subject's own frame
  Vec3 boxHalfLocal{1, 1, 1};
  // From the box's centre toward the camera, in the subject's frame (need not be unit length).
  Vec3 viewFromLocal{-1, 0.5f, 1};
  float fovYDegrees = 28;
};

// Queues the request with the engine's renderer. False when there is none (headless) or no
// slot is left; the sprite then keeps its fallback icon.
bool requestPortrait(Engine& engine, const PortraitRequest& request);

// True once the renderer has drawn the sprite's picture.
bool portraitDrawn(Engine& engine, const std::string& sprite);

}  // namespace engine
