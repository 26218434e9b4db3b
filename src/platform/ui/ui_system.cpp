/*
 * Turns the object tree into a sorted list of widgets with canvas rects, and uses that list to
 * find which object a pointer touches. Queued pointer events go through beginFrame into down, move
 * and up handling, which share one press record per pointer id. The receiver found on the way down
 * keeps getting the drags and the release, wherever the pointer goes. Automated clicks run the
 * same down and up steps after checking that the widget can be reached. Late in the frame, tweens
 * advance first and layout groups run after them.
 */
#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_tween.h"

namespace engine {
namespace {

// Receivers come back in component order, with disabled behaviours left out. The cast goes
// sideways from the component to an interface its class also inherits, so it has to be dynamic.
std::vector<PointerReceiver*> receiversOn(const GameObject& o) {
  std::vector<PointerReceiver*> out;
  for (const auto& c : o.components()) {
    if (!c->isBehaviour() || !static_cast<const Behaviour&>(*c).enabled()) continue;
    if (auto* r = dynamic_cast<PointerReceiver*>(c.get())) out.push_back(r);
  }
  return out;
}

bool hasCanvasAbove(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) return true;
  return false;
}

std::string point(Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

// Depth-first over active objects, carrying the sort order of the canvas they belong to and
// the rect and mapping of the nearest widget above, so each rect is computed once.
struct WalkState {
  int sortOrder = 0;
  bool underCanvas = false;
  bool underRect = false;
  Rect parentRect{{0, 0}, {kCanvasWidth, kCanvasHeight}};
  CanvasMapping parentMapping{};
};


// The state is passed by value, so what one child changes reaches its own descendants but not its
// siblings. An inactive object ends the walk for its whole subtree.
void collect(GameObject& o, WalkState st, std::vector<UiSystem::Widget>& out) {
  if (!o.activeSelf() || o.isDestroyPending()) return;
  Canvas* canvas = nullptr;
  RectTransform* rt = nullptr;
  // Type tags instead of dynamic_cast: this runs for every widget, every time a renderer
  // draws or the pointer is tested.
  static const TypeInfo& canvasType = Canvas::staticType();
  static const TypeInfo& rectType = RectTransform::staticType();
  for (const auto& c : o.components()) {
    const TypeInfo& t = c->typeInfo();
    if (!canvas && t.isA(canvasType)) canvas = static_cast<Canvas*>(c.get());
    else if (!rt && t.isA(rectType)) rt = static_cast<RectTransform*>(c.get());
  }
  if (canvas && canvas->enabled()) {
    // A nested canvas keeps the outer order unless it overrides sorting: inside a canvas of order
    // 5, one with order 9 and no override still draws at 5.
    if (!st.underCanvas || canvas->overrideSorting()) st.sortOrder = canvas->sortOrder();
    st.underCanvas = true;
  }
  if (rt) {
    Rect own;
    // Children of a root canvas are laid out in the 1280 x 720 box even though the canvas itself
    // covers the whole screen. RectTransform's resolve() makes the same split, and the two must
    // agree or hit-testing would differ from canvasRect().
    if (canvas && !st.underRect) {
      st.parentRect = Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}};  // a root canvas
      st.parentMapping = {};
      own = screenRect();
    } else {
      // Both calls need the parent's rect, so st.parentRect is replaced only at the end, when this
      // widget becomes the parent for its children.
      const Rect local = rt->localRectIn(st.parentRect);
      own = rt->ownRectIn(st.parentRect, local);
      st.parentMapping = rt->mappingIn(st.parentMapping, local);
      st.parentRect = local;
    }
    st.underRect = true;
    // Added before its children, so a parent is drawn beneath them.
    if (st.underCanvas) out.push_back({&o, RectTransform::canvasRectOf(own, st.parentMapping), st.sortOrder});
  }
  for (GameObject* ch : o.children()) collect(*ch, st, out);
}

}  // namespace

CanvasViewport canvasViewport(Vec2 windowSize) {
  CanvasViewport v;
  if (windowSize.x <= 0 || windowSize.y <= 0) return v;
  // The smaller ratio makes the whole box fit. A 1600 x 720 window gives min(1.25, 1) = 1, and the
  // 320 spare pixels are split into an offset of 160 on the left and right.
  v.scale = std::min(windowSize.x / kCanvasWidth, windowSize.y / kCanvasHeight);
  v.offset = (windowSize - Vec2{kCanvasWidth, kCanvasHeight} * v.scale) * 0.5f;
  return v;
}

Rect CanvasViewport::screenIn(Vec2 windowSize) const {
  if (windowSize.x <= 0 || windowSize.y <= 0 || scale <= 0) return Rect{{0, 0}, {kCanvasWidth, kCanvasHeight}};
  return Rect{toCanvas({0, 0}), windowSize / scale};
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) { (void)engine.system<InputSystem>(); }

// ---- hit-testing ---------------------------------------------------------------------------

std::vector<UiSystem::Widget> UiSystem::drawOrder() const {
  std::vector<Widget> out;
  for (GameObject* root : engine_.roots()) collect(*root, WalkState{}, out);
  // The sort must be stable: widgets with equal sort order keep their tree order, which decides
  // who is on top.
  std::stable_sort(out.begin(), out.end(), [](const Widget& a, const Widget& b) { return a.sortOrder < b.sortOrder; });
  return out;
}

// An enabled graphic that is a raycast target counts even with no receiver, so a plain backdrop
// can stop the pointer from reaching what lies behind it.
bool UiSystem::isCandidate(const GameObject& o) const {
  bool catches = !receiversOn(o).empty();
  if (!catches)
    for (Graphic* g : o.getComponents<Graphic>())
      if (g->enabled() && g->raycastTarget()) catches = true;
  return catches && CanvasGroup::blocksRaycastsAt(o);
}

// Walks the draw order backwards, so the topmost candidate wins. The result is the object hit,
// which may have no receiver of its own.
GameObject* UiSystem::raycast(Vec2 p) const {
  const auto widgets = drawOrder();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (it->rect.contains(p) && isCandidate(*it->object)) return it->object;
  return nullptr;
}

// Climbs from the hit object to the nearest one with an enabled receiver, so a press on a button's
// label goes to the button. A null hit gives null.
GameObject* UiSystem::receiverFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent())
    if (!receiversOn(*o).empty()) return o;
  return nullptr;
}

bool UiSystem::isPointerOverUi(int pointerId) const {
  InputSystem* in = engine_.findSystem<InputSystem>();
  return in && raycast(in->pointerPosition(pointerId)) != nullptr;
}

// A press that landed on no receiver is also recorded, so finding an entry is not enough; its
// handle must be set too.
bool UiSystem::isPressingUi(int pointerId) const {
  auto it = presses_.find(pointerId);
  return it != presses_.end() && it->second.receiver;
}

// ---- pointer dispatch -----------------------------------------------------------------------

void UiSystem::pointerDown(int id, Vec2 p) {
  GameObject* target = receiverFor(raycast(p));
  // Stored before the handlers run, and stored even without a target. A second down with the same
  // id replaces the earlier press.
  presses_[id] = Press{Handle<GameObject>(target), p, p};
  if (!target) return;
  const PointerEventData e{id, p, p, {0, 0}};
  for (PointerReceiver* r : receiversOn(*target)) r->onPointerDown(e);
}

void UiSystem::pointerMove(int id, Vec2 p) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  Press& press = it->second;
  const PointerEventData e{id, p, press.pressPosition, p - press.lastPosition};
  // Updated after the delta is taken and before the target check. Moving from (100, 50) to (110,
  // 50) reports (10, 0), and movement while the target is inactive does not pile up into one large
  // drag later.
  press.lastPosition = p;
  GameObject* target = press.receiver.get();
  if (!target || !target->activeInHierarchy()) return;
  for (PointerReceiver* r : receiversOn(*target)) r->onDrag(e);
}

void UiSystem::pointerUp(int id, Vec2 p) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs: a handler that unloads a scene clears presses_,
  // which would leave the iterator dangling. Erasing first also ends the press if a handler
  // throws.
  const Press press = it->second;
  presses_.erase(it);
  GameObject* target = press.receiver.get();
  if (!target || !target->activeInHierarchy()) return;
  const PointerEventData e{id, p, press.pressPosition, p - press.lastPosition};
  for (PointerReceiver* r : receiversOn(*target)) r->onPointerUp(e);
  // The up handlers may have changed the scene; look again before deciding on the click.
  if (!press.receiver || !target->activeInHierarchy()) return;
  // A click needs the release to resolve to the receiver that was pressed. The objects hit may
  // differ, for example the label on the way down and the button's background on the way up.
  if (receiverFor(raycast(p)) != target) return;
  for (PointerReceiver* r : receiversOn(*target)) r->onPointerClick(e);
}

void UiSystem::beginFrame() {
  InputSystem* in = engine_.findSystem<InputSystem>();
  if (!in) return;
  // Copy: a click handler may queue more input (that belongs to the next frame anyway).
  const std::vector<PointerEvent> events = in->pointerEvents();
  for (const PointerEvent& e : events) {
    // The guard is per event: an exception skips the remaining handlers of that event, and the
    // next event is still dispatched.
    try {
      switch (e.action) {
        case PointerAction::Down: pointerDown(e.pointerId, e.position); break;
        case PointerAction::Move: pointerMove(e.pointerId, e.position); break;
        case PointerAction::Up: pointerUp(e.pointerId, e.position); break;
      }
    } catch (const std::exception& ex) {
      Log::error(std::string("UI pointer event failed: ") + ex.what());
    }
  }
}

// ---- automation click -----------------------------------------------------------------------

ClickResult UiSystem::checkClickable(GameObject& w) const {
  const std::string name = "'" + w.path() + "'";
  auto* rt = w.getComponent<RectTransform>();
  if (!rt) return {false, name + " is not a UI widget (it has no RectTransform)"};
  if (!w.activeInHierarchy()) {
    if (!w.activeSelf()) return {false, name + " is not active"};
    // Finds the nearest ancestor that is itself switched off, so the message names the object to
    // activate.
    const GameObject* p = w.parent();
    while (p && p->activeSelf()) p = p->parent();
    return {false, name + " is not active (its parent '" + (p ? p->path() : std::string("?")) + "' is inactive)"};
  }
  if (!hasCanvasAbove(w)) return {false, name + " is not under a Canvas"};
  if (auto* s = w.getComponent<Selectable>(); s && !s->enabled())
    return {false, name + " is not interactable (its " + s->typeInfo().name + " component is disabled)"};
  GameObject* target = receiverFor(&w);
  if (!target) return {false, name + " does not take clicks (no Button, Slider or other pointer receiver on it or above it)"};
  if (auto* s = target->getComponent<Selectable>(); s && !s->isInteractable()) {
    const std::string who = target == &w ? name : name + " (through '" + target->path() + "')";
    return {false, who + " is not interactable"};
  }
  const Rect r = rt->canvasRect();
  if (r.empty()) return {false, name + " has no area on the canvas (its size or scale is zero)"};
  const Vec2 c = r.center();
  // Tested against the real screen, not the reference box: with a screen from x = -160 to 1440, a
  // centre at x = 1350 passes.
  if (!screenRect().contains(c))
    return {false, name + " is off the canvas (its centre is at " + point(c) + ")"};
  GameObject* hit = raycast(c);
  if (!hit) return {false, name + " does not catch the pointer at its centre " + point(c) + " (no raycast target there)"};
  // Receivers are compared, not hit objects, so a button's own label lying over its centre does
  // not count as cover.
  if (receiverFor(hit) != target) return {false, name + " is covered by '" + hit->path() + "' at " + point(c)};
  return {true, {}};
}

// Dispatches directly without the input queue, so the handlers have run by the time this returns,
// and an exception from one reaches the caller. The result is that of the check made beforehand.
ClickResult UiSystem::click(GameObject& w) {
  ClickResult r = checkClickable(w);
  if (!r) return r;
  const Vec2 c = w.getComponent<RectTransform>()->canvasRect().center();
  pointerDown(kAutomationPointer, c);
  pointerUp(kAutomationPointer, c);
  return r;
}

// ---- frame work -----------------------------------------------------------------------------

void UiSystem::addTween(UiTween& tween) {
  Handle<UiTween> h(tween);
  // Adding a tween already in the list does nothing, so it is not advanced twice in a frame.
  if (std::find(tweens_.begin(), tweens_.end(), h) == tweens_.end()) tweens_.push_back(h);
}

void UiSystem::addLayoutGroup(HorizontalLayoutGroup& group) {
  Handle<HorizontalLayoutGroup> h(group);
  if (std::find(layoutGroups_.begin(), layoutGroups_.end(), h) == layoutGroups_.end()) layoutGroups_.push_back(h);
}

void UiSystem::removeLayoutGroup(HorizontalLayoutGroup& group) {
  std::erase(layoutGroups_, Handle<HorizontalLayoutGroup>(group));
}

void UiSystem::layoutNow() {
  // Empty handles go first, because the loops below use the pointers without a null check.
  std::erase_if(layoutGroups_, [](const auto& h) { return !h; });
  // A group nested in another group's child is laid out after its parent, so its own rect
  // is final by then.
  std::vector<HorizontalLayoutGroup*> groups;
  for (const auto& h : layoutGroups_) groups.push_back(h.get());
  auto depth = [](const HorizontalLayoutGroup* g) {
    int d = 0;
    for (const GameObject* p = &g->gameObject(); p; p = p->parent()) ++d;
    return d;
  };
  // Depth counts the object and its ancestors, so a root is 1. Groups of equal depth keep the
  // order they were added in.
  std::stable_sort(groups.begin(), groups.end(), [&](auto* a, auto* b) { return depth(a) < depth(b); });
  for (HorizontalLayoutGroup* g : groups) {
    try {
      g->layout();
    } catch (const std::exception& e) {
      Log::error("layout of '" + g->gameObject().path() + "' failed: " + e.what());
    }
  }
}

void UiSystem::lateFrame() {
  // Unscaled time keeps panels animating when game time is slowed or stopped.
  const float dt = engine_.time().unscaledDeltaSeconds;
  // Iterates over a copy because advance() may add tweens, which could reallocate the list. A
  // tween added this way first advances next frame.
  const auto tweens = tweens_;
  for (const auto& h : tweens)
    if (UiTween* t = h.get()) {
      try {
        t->advance(dt);
      } catch (const std::exception& e) {
        Log::error("panel animation on '" + t->gameObject().path() + "' failed: " + e.what());
      }
    }
  // Drops finished and destroyed tweens. One that threw stays while it still reports playing, and
  // is tried again next frame.
  std::erase_if(tweens_, [](const Handle<UiTween>& h) { return !h || !h->isPlaying(); });
  layoutNow();
}

// Drops every held press, whichever scene is unloading. Later moves and releases of those pointers
// are ignored until a new down.
void UiSystem::sceneUnloading(int) { presses_.clear(); }

}  // namespace engine
