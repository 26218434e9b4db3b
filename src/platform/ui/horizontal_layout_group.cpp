/*
 * Arranges child widgets in a row by rewriting their anchors, size and position. Enabling the
 * group registers it with UiSystem and disabling removes it. layout() first measures every child,
 * then places them from left to right, because alignment and spare width depend on the row's
 * total.
 */
#include "platform/ui/horizontal_layout_group.h"

#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace engine {

void HorizontalLayoutGroup::reflect(Reflector<HorizontalLayoutGroup>& r) {
  r.field("spacing", &HorizontalLayoutGroup::spacing)
      .field("padding", [](const HorizontalLayoutGroup& g) {
        return Json::array({toJson(g.padding.left), toJson(g.padding.right), toJson(g.padding.top), toJson(g.padding.bottom)});
      })
      .field("childAlignment", &HorizontalLayoutGroup::childAlignment)
      .field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
      .field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
      .field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth);
}

void HorizontalLayoutGroup::onEnable() { gameObject().engine().system<UiSystem>().addLayoutGroup(*this); }
void HorizontalLayoutGroup::onDisable() { gameObject().engine().system<UiSystem>().removeLayoutGroup(*this); }

void HorizontalLayoutGroup::layout() {
  RectTransform* self = getComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> items;
  for (GameObject* ch : gameObject().children())
    if (ch->activeSelf() && !ch->isDestroyPending())
      if (auto* rt = ch->getComponent<RectTransform>()) items.push_back(rt);
  // Also keeps n at 1 or more for the divisions below.
  if (items.empty()) return;

  const Rect own = self->localRect();
  const Vec2 innerSize{own.size.x - padding.left - padding.right, own.size.y - padding.top - padding.bottom};
  const Vec2 align = anchorFraction(childAlignment);
  const float n = static_cast<float>(items.size());
  const float gaps = spacing * (n - 1);

  std::vector<Vec2> sizes;
  float total = gaps;
  for (RectTransform* rt : items) {
    Vec2 s = rt->localRect().size;
    // The shares plus the gaps fill the inner width exactly; if the gaps alone exceed it, widths
    // stop at 0.
    if (childControlWidth) s.x = std::max(0.0f, (innerSize.x - gaps) / n);
    if (childControlHeight) s.y = std::max(0.0f, innerSize.y);
    sizes.push_back(s);
    total += s.x;
  }
  const float spare = std::max(0.0f, innerSize.x - total);
  const bool expand = childForceExpandWidth && !childControlWidth;
  // Without expansion an overfull row overhangs by alignment: 400 wide in 300, centred, starts 50
  // left of the padding.
  float x = padding.left + (expand ? 0 : (innerSize.x - total) * align.x);
  for (size_t i = 0; i < items.size(); ++i) {
    RectTransform* rt = items[i];
    const Vec2 s = sizes[i];
    float slot = s.x;
    float offset = 0;
    // Inner width 300, two children of 100 and spacing 10: total 210, spare 90, so each slot is
    // 145 and a centred child sits 22.5 into it.
    if (expand) {
      slot += spare / n;
      offset = (slot - s.x) * align.x;
    }
    const float y = padding.top + (innerSize.y - s.y) * align.y;
    const Vec2 topLeft{x + offset, y};
    // Both anchors on one point make sizeDelta the full size, so a child that was stretched keeps
    // its measured size from here on.
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta(s);
    // The anchored position locates the pivot, not the corner: left edge 10, width 100 and pivot
    // 0.5 give 60.
    rt->setAnchoredPosition(topLeft + rt->pivot() * s);
    x += slot + spacing;
  }
}

}  // namespace engine
