#pragma once
// Lays out the active children of its object in a row, left to right, every frame (step 5,
// after the panel animations) while the group is active and enabled; layout() does it now.
//
// Children keep their own width and height unless the group controls them:
//   childControlWidth      the row's inner width is shared out equally (spacing removed);
//   childControlHeight     each child takes the row's inner height;
//   childForceExpandWidth  (without control) spare width is shared out as equal extra room
//                          around each child, so the row spreads across the whole width.
// childAlignment places the row (and each child vertically) inside the padded rect. Children
// are anchored at the group's top-left corner; their pivots are kept.
#include "platform/ui/text.h"

namespace engine {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalLayoutGroup : public Behaviour {
  SPOTON_COMPONENT(HorizontalLayoutGroup, Behaviour)
 public:
  float spacing = 0;
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;

  void layout();

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
