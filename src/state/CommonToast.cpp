/*
 * Spawns a notice from a template, moves it up along a curve and destroys it when its time is up.
 * The text is set right after the copy is made, while onStart fixes the lifetime and both end
 * heights that onUpdate reads each frame. Changing moveDis after onStart therefore has no effect.
 */
#include "state/CommonToast.h"

#include <algorithm>

#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

void CommonToast::reflect(engine::Reflector<CommonToast>& r) {
  r.field("graph", &CommonToast::graph)
      .field("moveDis", &CommonToast::moveDis)
      .field("lengh", &CommonToast::lengh)
      .field("age", &CommonToast::age)
      .field("originY", &CommonToast::originY)
      .field("endY", &CommonToast::endY)
      .field("text", &CommonToast::text);
}

void CommonToast::Toast(const std::string& s) {
  engine::GameObject* instance = engine::instantiate(kTemplateName);
  if (!instance) return;  // the engine has logged the missing template
  CommonToast* toast = instance->getComponentInChildren<CommonToast>(true);
  if (!toast) {
    engine::Log::error("the \"Toast\" template holds no CommonToast; the notice \"" + s + "\" is not shown");
    // Without this the copy would stay in the scene, since no toast exists to expire it.
    engine::destroy(*instance);
    return;
  }
  toast->Init(s);
}

void CommonToast::Init(const std::string& tip) {
  if (!text) text = gameObject().getComponentInChildren<engine::Text>(true);
  if (engine::Text* t = text.get()) t->setText(tip);
}

void CommonToast::onStart() {
  lengh = graph.lastKeyTime();
  originY = verticalPosition();
  endY = originY + moveDis;
}

void CommonToast::onUpdate() {
  age += engine::Time::deltaTime();
  // An empty curve gives a lifetime of 0, so such a toast goes on its first update.
  if (age >= lengh) {
    // The template's top-level object is this object's parent; without one the toast itself goes.
    engine::GameObject* top = gameObject().parent() ? gameObject().parent() : &gameObject();
    engine::destroy(*top);
    return;
  }
  // Steep tangents can carry the curve past its keys; the clamp keeps the toast between originY
  // and endY. From -100 to 500, a value of 0.5 gives 200.
  float value = std::clamp(graph.Evaluate(age), 0.0f, 1.0f);
  setVerticalPosition(originY + (endY - originY) * value);
}

float CommonToast::verticalPosition() const {
  // The sign flip must match the one in setVerticalPosition.
  if (auto* rt = gameObject().getComponent<engine::RectTransform>()) return -rt->anchoredPosition().y;
  return gameObject().transform().position().y;
}

void CommonToast::setVerticalPosition(float y) {
  if (auto* rt = gameObject().getComponent<engine::RectTransform>()) {
    rt->setAnchoredPosition({rt->anchoredPosition().x, -y});
    return;
  }
  engine::Vec3 p = gameObject().transform().position();
  gameObject().transform().setPosition({p.x, y, p.z});
}
