#pragma once
// The root of a UI tree. Widgets are drawn and hit-tested only below a Canvas.
//
// Drawing order (later = on top): canvases by sort order (equal orders keep scene order), and
// inside a canvas depth-first: a child above its parent, a later sibling above an earlier one.
// A nested Canvas belongs to its outer canvas's order unless `overrideSorting` is on.
#include "platform/core/reflect.h"

namespace engine {

class Canvas : public Behaviour {
  SPOTON_COMPONENT(Canvas, Behaviour)
 public:
  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void setOverrideSorting(bool on) { overrideSorting_ = on; }

  void onCreate() override;

 private:
  int sortOrder_ = 0;
  bool overrideSorting_ = false;
};

}  // namespace engine
