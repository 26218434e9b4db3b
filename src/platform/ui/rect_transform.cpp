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
Rect g_screen = kWholeCanvas;
SafeAreaInsets g_insets{};

float clampInset(float v) { return (v > 0) ? std::min(v, 200.f) : 0.f; }  // NaN -> 0

// From the top of the tree down to `rt`, each widget placed inside the one before.
struct Resolved {
  Rect local;
  CanvasMapping mapping;
  Rect own;  // what the widget itself covers (see ownRectIn)
};
Resolved resolve(const RectTransform& rt) {
  std::vector<const RectTransform*> chain;
  for (const RectTransform* t = &rt; t; t = t->parentRect()) chain.push_back(t);
  Resolved r{kWholeCanvas, {}, kWholeCanvas};
  auto it = chain.rbegin();
  if ((*it)->getComponent<Canvas>()) {  // a root canvas: the whole screen, unscaled
    r.own = g_screen;
    ++it;
  }
  for (; it != chain.rend(); ++it) {
    const Rect local = (*it)->localRectIn(r.local);
    r.own = (*it)->ownRectIn(r.local, local);
    r.mapping = (*it)->mappingIn(r.mapping, local);
    r.local = local;
  }
  return r;
}
}  // namespace


void setScreenRect(const Rect& r) { g_screen = r.empty() ? kWholeCanvas : r; }
Rect screenRect() { return g_screen; }
void setSafeAreaInsets(const SafeAreaInsets& i) {
  g_insets = {clampInset(i.left), clampInset(i.top), clampInset(i.right), clampInset(i.bottom)};
}
SafeAreaInsets safeAreaInsets() { return g_insets; }

namespace {
// How far a widget kept to an edge of a screen-sized group moves on one axis: to the real
// screen edge, less the inset.
float edgeShift(float anchorMin, float anchorMax, float pivot, float screenMin, float screenMax, float boxSize,
                float insetLo, float insetHi) {
  if (anchorMin != anchorMax || anchorMin != pivot) return 0;
  if (anchorMin == 0) return screenMin + insetLo;
  if (anchorMin == 1) return screenMax - insetHi - boxSize;
  return 0;
}
}  // namespace

Rect RectTransform::ownRectIn(const Rect& p, const Rect& local) const {
  if (!(p == kWholeCanvas) || g_screen == kWholeCanvas) return local;
  Rect r = local;
  if (anchorMin_.x == 0 && anchorMax_.x == 1 && sizeDelta_.x == 0 && anchoredPosition_.x == 0) {
    r.min.x = g_screen.min.x;
    r.size.x = g_screen.size.x;
  }
  if (anchorMin_.y == 0 && anchorMax_.y == 1 && sizeDelta_.y == 0 && anchoredPosition_.y == 0) {
    r.min.y = g_screen.min.y;
    r.size.y = g_screen.size.y;
  }
  return r;
}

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
  Vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot_ + anchoredPosition_;
  if (p == kWholeCanvas) {
    pivotPoint.x += edgeShift(anchorMin_.x, anchorMax_.x, pivot_.x, g_screen.min.x, g_screen.max().x, kCanvasWidth,
                              g_insets.left, g_insets.right);
    pivotPoint.y += edgeShift(anchorMin_.y, anchorMax_.y, pivot_.y, g_screen.min.y, g_screen.max().y, kCanvasHeight,
                              g_insets.top, g_insets.bottom);
  }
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
  return canvasRectOf(r.own, r.mapping);
}

}  // namespace engine
