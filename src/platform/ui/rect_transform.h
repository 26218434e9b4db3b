#pragma once
// The rectangle of a UI widget on the reference canvas.
//
// Canvas units: the UI is laid out on a 1280 x 720 reference canvas whatever the window size;
// the window backend scales it (see canvasFromWindow in ui_system.h). The origin is the
// TOP-LEFT corner and y grows DOWNWARD, the same convention the automation `pointer` command
// uses, so a point read off the screen can be passed straight in. Everything below follows it:
//   anchors and pivot (0, 0) = top-left of the parent rect, (1, 1) = bottom-right;
//   a positive anchored position y moves the widget down.
//
// A widget's rect lives in its parent widget's rect (the nearest ancestor with a RectTransform;
// plain objects in between are transparent). A root Canvas always covers the whole canvas.
// The object's Transform local scale scales the widget (and its children) about its pivot:
// that is what the panel animations change. Rotation is not taken into account for layout or
// hit-testing (a needle image may be rotated; it is drawn rotated but hit-tested unrotated).
#include "platform/core/reflect.h"
#include "platform/core/math.h"

namespace engine {

inline constexpr float kCanvasWidth = 1280;
inline constexpr float kCanvasHeight = 720;

struct Rect {
  Vec2 min{0, 0};   // top-left corner
  Vec2 size{0, 0};  // width, height; never negative

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Edges included on the top-left, excluded on the bottom-right, so two widgets side by side
  // never both contain the point on their shared edge.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
  bool empty() const { return size.x <= 0 || size.y <= 0; }
  bool operator==(const Rect&) const = default;
};

// canvas point = offset + scale * point in a widget's layout space.
// The screen around the reference canvas. A window wider (or taller) than 16:9 shows more
// than the 1280 x 720 box: the box stays centred, and the screen reaches past it to negative
// x (or y) on one side and past 1280 (or 720) on the other. Two things follow the real screen:
//   - a widget filling a screen-sized group (stretched both ways on an axis, no inset) is drawn
//     and hit-tested over the whole screen on that axis (dims, backdrops, page fills); its
//     children are still laid out in the 1280 x 720 box, so a centred dialog stays centred;
//   - a widget kept to an edge of a screen-sized group (anchor and pivot both at 0 or both at
//     1 on an axis, as at(kTopLeft, ...) gives) moves with that real screen edge, less the
//     safe-area inset (notches, rounded corners), and so do its children.
// The renderer sets the screen each frame from the drawable size; the inset is a setting.

struct SafeAreaInsets {
  float left = 0, top = 0, right = 0, bottom = 0;  // canvas units
  bool operator==(const SafeAreaInsets&) const = default;
};
void setScreenRect(const Rect& screenInCanvasUnits);
Rect screenRect();
// Clamped to 0..200 canvas units per side; a negative or not-a-number value reads as 0.
void setSafeAreaInsets(const SafeAreaInsets& insets);
SafeAreaInsets safeAreaInsets();

struct CanvasMapping {
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  Vec2 apply(Vec2 p) const { return offset + scale * p; }
};

class RectTransform : public Behaviour {
  SPOTON_COMPONENT(RectTransform, Behaviour)
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 v) { anchorMin_ = v; }
  void setAnchorMax(Vec2 v) { anchorMax_ = v; }
  void setAnchors(Vec2 min, Vec2 max) { anchorMin_ = min; anchorMax_ = max; }
  void setPivot(Vec2 v) { pivot_ = v; }
  void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
  void setSizeDelta(Vec2 v) { sizeDelta_ = v; }
  // Moves the pivot (what the widget scales and turns about) and shifts the anchored position
  // so the rect stays where it is.
  void setPivotKeepingRect(Vec2 pivot);

  // Shorthands for scene builders.
  // A fixed-size widget: both anchors at `anchor`, pivot at `pivot`, `position` from the anchor.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
  // Fills the parent rect, inset by `inset` on every side.
  void stretch(float inset = 0);

  // The parent widget, or nullptr at the top of a UI tree.
  RectTransform* parentRect() const;
  // True for a Canvas with no widget above it: its rect is the whole reference canvas.
  bool isRootCanvas() const;

  // This widget's rect in its parent's layout space, before any scale.
  Rect localRect() const;
  // Maps this widget's own layout space (where its children's rects live) to canvas units;
  // includes the local scale of this widget and every widget above it.
  CanvasMapping mapping() const;
  // Where the widget ends up on the canvas, scale included. What hit-testing and drawing use.
  Rect canvasRect() const;

  // The same, one step at a time, for walks that go down a whole tree (UiSystem): this
  // widget's rect inside a parent rect, its mapping given the parent's, and the canvas rect
  // from those two. These apply the anchors as for any widget; the walker gives a root canvas
  // the whole canvas and an identity mapping itself.
  Rect localRectIn(const Rect& parentRect) const;
  // The rect the widget itself covers given its layout rect in `parentRect`: the layout rect,
  // or the whole screen on the axes where it fills a screen-sized group.
  Rect ownRectIn(const Rect& parentRect, const Rect& local) const;
  CanvasMapping mappingIn(const CanvasMapping& parentMapping, const Rect& local) const;
  static Rect canvasRectOf(const Rect& local, const CanvasMapping& m);

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
};

}  // namespace engine
