#pragma once
// What the automation interface shows of the UI.
#include "platform/core/reflect.h"

namespace engine {

class Engine;
class GameObject;

// The UI fields of the `object` answer, only those present on the object: `text` (Text or
// TextMesh), `color` [r,g,b,a] (the first Graphic, else the TextMesh), `fill` and `sprite`
// (Image), `interactable` (Button or Slider: what the pointer sees, CanvasGroups included),
// `value` (Slider). Signature fits the automation server's ObjectDescriber.
Json describeUiWidget(GameObject& object);

// The `texts` answer's list: every UI Text of the loaded scenes (and the persistent set), in
// scene order, each {id, path, text, active} with the id of the text's object.
Json listUiTexts(Engine& engine, bool includeInactive);

}  // namespace engine
