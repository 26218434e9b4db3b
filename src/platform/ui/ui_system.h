#pragma once
// The UI event system and frame work: turns pointer events into presses, drags and clicks by
// hit-testing the widgets' canvas rects, steps panel animations on real time and runs the
// layout groups. Created with the first Canvas (or on first use through engine.system<>()).
//
// Hit-testing. The candidates are the active objects under a Canvas that carry a RectTransform
// and either an enabled Graphic with raycastTarget on or an enabled pointer receiver (a Button
// or Slider with no picture still takes clicks), and that no CanvasGroup above lets the pointer
// through. The topmost candidate containing the point wins, in drawing order (see canvas.h:
// higher Canvas sort order on top, then later in depth-first order on top). The object that
// takes the event is the nearest one at or above the winner with an enabled PointerReceiver;
// so a label or icon inside a button passes the press to the button, while any other widget
// lying over the button covers it. A press and its release must resolve to the same receiver
// for a click; a non-interactable button still catches (and swallows) the pointer.
//
// Pointer coordinates are canvas units: 1280 x 720, origin top-left, y down.
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_receiver.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class UiTween;
class HorizontalLayoutGroup;
class InputSystem;

// The answer of UiSystem::click: ok, or a sentence saying why the click was refused.
struct ClickResult {
  bool ok = false;
  std::string error;
  explicit operator bool() const { return ok; }
};

// How the reference canvas sits in a window: scaled uniformly to fit and centred (bars on the
// two sides that are too long). The window backend and the renderer both use this.
struct CanvasViewport {
  float scale = 1;        // window pixels per canvas unit
  Vec2 offset{0, 0};      // window pixel of canvas (0, 0)
  Vec2 toCanvas(Vec2 windowPixel) const { return (windowPixel - offset) / scale; }
  Vec2 toWindow(Vec2 canvasPoint) const { return offset + canvasPoint * scale; }
  // The whole window in canvas units (the box plus the bars): what setScreenRect takes.
  Rect screenIn(Vec2 windowSizePixels) const;
};
CanvasViewport canvasViewport(Vec2 windowSizePixels);

class UiSystem final : public EngineSystem {
 public:
  // Pointer id the automation `click` uses, apart from the mouse (0) and fingers (1 and up).
  static constexpr int kAutomationPointer = -1;

  explicit UiSystem(Engine& engine);
  int order() const override { return -90; }  // right after InputSystem
  void beginFrame() override;  // this frame's pointer events -> presses, drags, clicks
  void lateFrame() override;   // panel animations (real time), then layout groups
  void sceneUnloading(int buildIndex) override;

  // ---- queries ----------------------------------------------------------------------------
  struct Widget {
    GameObject* object;
    Rect rect;  // canvas units
    int sortOrder;
  };
  // Active widgets under canvases, back to front (what a renderer draws, in that order).
  std::vector<Widget> drawOrder() const;
  // The topmost raycast candidate at a canvas point, or nullptr.
  GameObject* raycast(Vec2 canvasPoint) const;
  // The object that would take a press on `hit` (itself or an ancestor), or nullptr.
  static GameObject* receiverFor(GameObject* hit);
  // True when the pointer is over a UI raycast target now (cameras ignore such drags).
  bool isPointerOverUi(int pointerId = 0) const;
  // True while this pointer is pressing a widget.
  bool isPressingUi(int pointerId) const;

  // ---- the automation `click` -------------------------------------------------------------
  // Press and release at the widget's centre, dispatched at once through the same path as
  // real pointer events. Refused, with the reason, when the widget is not active, not under a
  // Canvas, nothing on or above it takes clicks, it is not interactable, it has no area, or
  // another widget covers its centre. Handlers have run when this returns.
  ClickResult click(GameObject& widget);
  // The same checks without clicking.
  ClickResult checkClickable(GameObject& widget) const;

  // ---- pointer dispatch (queued pointer events come through here) ---------------------------
  void pointerDown(int pointerId, Vec2 canvasPoint);
  void pointerMove(int pointerId, Vec2 canvasPoint);
  void pointerUp(int pointerId, Vec2 canvasPoint);

  // ---- frame work -------------------------------------------------------------------------
  void addTween(UiTween& tween);
  void addLayoutGroup(HorizontalLayoutGroup& group);
  void removeLayoutGroup(HorizontalLayoutGroup& group);
  // Runs every active layout group now (parents before children).
  void layoutNow();

 private:
  struct Press {
    Handle<GameObject> receiver;
    Vec2 pressPosition{0, 0};
    Vec2 lastPosition{0, 0};
  };
  bool isCandidate(const GameObject& o) const;
  Engine& engine_;
  std::map<int, Press> presses_;
  std::vector<Handle<UiTween>> tweens_;
  std::vector<Handle<HorizontalLayoutGroup>> layoutGroups_;
};

}  // namespace engine
