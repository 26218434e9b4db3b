#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/core/reflect_json.h"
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

namespace {
constexpr Rect kWholeCanvas{{0, 0}, {kCanvasWidth, kCanvasHeight}};

// From the top of the tree down to `rt`, each widget placed inside the one before.
struct Resolved {
  Rect local;
  CanvasMapping mapping;
};
Resolved resolve(const RectTransform& rt) {
  std::vector<const RectTransform*> chain;
  for (const RectTransform* t = &rt; t; t = t->parentRect()) chain.push_back(t);
  Resolved r{kWholeCanvas, {}};
  auto it = chain.rbegin();
  if ((*it)->getComponent<Canvas>()) ++it;  // a root canvas: the whole canvas, unscaled
  for (; it != chain.rend(); ++it) {
    const Rect local = (*it)->localRectIn(r.local);
    r.mapping = (*it)->mappingIn(r.mapping, local);
    r.local = local;
  }
  return r;
}
}  // namespace

void RectTransform::setPivotKeepingRect(Vec2 pivot) {
  // The rect's corner is pivotPoint - pivot * size with pivotPoint = box + span * pivot +
  // anchored position, and size = span + sizeDelta: keeping the corner moves the anchored
  // position by the pivot's change times sizeDelta.
  anchoredPosition_ += (pivot - pivot_) * sizeDelta_;
  pivot_ = pivot;
}

Rect RectTransform::localRectIn(const Rect& p) const {
  // A widget's own layout space uses the same coordinates as the space its rect is given in
  // (its scale is applied by the mapping), so the parent's rect frames the children as is.
  const Vec2 boxMin = p.min + anchorMin_ * p.size;
  const Vec2 boxMax = p.min + anchorMax_ * p.size;
  const Vec2 size = glm::max(boxMax - boxMin + sizeDelta_, Vec2{0, 0});
  const Vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot_ + anchoredPosition_;
  return Rect{pivotPoint - pivot_ * size, size};
}

CanvasMapping RectTransform::mappingIn(const CanvasMapping& pm, const Rect& local) const {
  const Vec2 pivotPoint = local.min + pivot_ * local.size;
  const Vec3 s3 = transform().localScale();
  const Vec2 s{s3.x, s3.y};
  // Own space -> parent space: scale about the pivot; then the parent's mapping.
  return CanvasMapping{pm.apply(pivotPoint * (Vec2{1, 1} - s)), pm.scale * s};
}

Rect RectTransform::canvasRectOf(const Rect& local, const CanvasMapping& m) {
  const Vec2 a = m.apply(local.min);
  const Vec2 b = m.apply(local.max());
  const Vec2 lo = glm::min(a, b);
  return Rect{lo, glm::max(a, b) - lo};
}

Rect RectTransform::localRect() const { return resolve(*this).local; }
CanvasMapping RectTransform::mapping() const { return resolve(*this).mapping; }
Rect RectTransform::canvasRect() const {
  const Resolved r = resolve(*this);
  return canvasRectOf(r.local, r.mapping);
}

}  // namespace engine
