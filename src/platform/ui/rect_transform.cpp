#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"

namespace engine {

void RectTransform::reflect(Reflector<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin_)
      .field("anchorMax", &RectTransform::anchorMax_)
      .field("pivot", &RectTransform::pivot_)
      .field("anchoredPosition", &RectTransform::anchoredPosition_)
      .field("sizeDelta", &RectTransform::sizeDelta_)
      .field("canvasRect", [](const RectTransform& t) {
        Rect rc = t.canvasRect();
        return Json::array({toJson(rc.min.x), toJson(rc.min.y), toJson(rc.size.x), toJson(rc.size.y)});
      });
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  anchorMin_ = anchorMax_ = anchor;
  pivot_ = pivot;
  anchoredPosition_ = position;
  sizeDelta_ = size;
}

void RectTransform::stretch(float inset) {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  anchoredPosition_ = {0, 0};
  sizeDelta_ = {-2 * inset, -2 * inset};
}

RectTransform* RectTransform::parentRect() const {
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (auto* rt = p->getComponent<RectTransform>()) return rt;
  return nullptr;
}

bool RectTransform::isRootCanvas() const { return getComponent<Canvas>() != nullptr && parentRect() == nullptr; }

Rect RectTransform::localRect() const {
  RectTransform* parent = parentRect();
  if (!parent && getComponent<Canvas>()) return Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}};
  const Rect p = parent ? parent->localRect() : Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}};
  // A widget's own layout space uses the same coordinates as the space its rect is given in
  // (its scale is applied by mapping()), so the parent's rect frames the children as is.
  const Vec2 boxMin = p.min + anchorMin_ * p.size;
  const Vec2 boxMax = p.min + anchorMax_ * p.size;
  Vec2 size = boxMax - boxMin + sizeDelta_;
  size = glm::max(size, Vec2{0, 0});
  const Vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot_ + anchoredPosition_;
  return Rect{pivotPoint - pivot_ * size, size};
}

CanvasMapping RectTransform::mapping() const {
  RectTransform* parent = parentRect();
  if (!parent && getComponent<Canvas>()) return {};  // a root canvas is the canvas itself
  const CanvasMapping pm = parent ? parent->mapping() : CanvasMapping{};
  const Rect r = localRect();
  const Vec2 pivotPoint = r.min + pivot_ * r.size;
  const Vec3 s3 = transform().localScale();
  const Vec2 s{s3.x, s3.y};
  // Own space -> parent space: scale about the pivot; then the parent's mapping.
  return CanvasMapping{pm.apply(pivotPoint * (Vec2{1, 1} - s)), pm.scale * s};
}

Rect RectTransform::canvasRect() const {
  const Rect r = localRect();
  const CanvasMapping m = mapping();
  const Vec2 a = m.apply(r.min);
  const Vec2 b = m.apply(r.max());
  const Vec2 lo = glm::min(a, b);
  return Rect{lo, glm::max(a, b) - lo};
}

}  // namespace engine
