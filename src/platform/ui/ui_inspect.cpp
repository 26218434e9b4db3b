/*
 * Reads UI state out of the scene as JSON for automation. One function describes a single object
 * by probing it for each kind of component, adding a key only when that component is found; the
 * other lists the texts of many objects.
 */
#include "platform/ui/ui_inspect.h"

#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace engine {

Json describeUiWidget(GameObject& o) {
  Json j = Json::object();
  if (auto* t = o.getComponent<Text>()) j["text"] = t->text();
  else if (auto* m = o.getComponent<TextMesh>()) j["text"] = m->text();
  // A Text is a Graphic, so labels get their colour here; TextMesh is not and needs its own
  // branch.
  if (auto* g = o.getComponent<Graphic>()) j["color"] = toJson(g->color());
  else if (auto* m = o.getComponent<TextMesh>()) j["color"] = toJson(m->color());
  if (auto* img = o.getComponent<Image>()) {
    j["fill"] = toJson(img->fillAmount());
    j["sprite"] = img->sprite();
  }
  if (auto* s = o.getComponent<Selectable>()) j["interactable"] = s->isInteractable();
  if (auto* sl = o.getComponent<Slider>()) j["value"] = toJson(sl->value());
  return j;
}

Json listUiTexts(Engine& engine, bool includeInactive) {
  Json out = Json::array();
  // An object with several Text components gives several entries sharing one id and path. A
  // disabled Text is listed too, with active false.
  for (GameObject* o : engine.allSceneObjects(includeInactive))
    for (Text* t : o->getComponents<Text>())
      out.push_back({{"id", o->id()}, {"path", o->path()}, {"text", t->text()}, {"active", t->isActiveAndEnabled()}});
  return out;
}

}  // namespace engine
