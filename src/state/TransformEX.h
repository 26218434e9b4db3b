#pragma once
// TransformEX: searches over the scene-object tree by name, by "/"-separated path and by name
// fragment, plus a subtree listing, a component collector and an object's path text.
//
// Names are compared exactly (case-sensitive). Every walk is depth-first pre-order: a node,
// then each child's whole subtree in child order. Nothing in the game calls these at present;
// they are a shared utility for tools and debugging.
//
// Cost: FindEx looks at every object in memory (templates included) on each call. Use it for
// occasional look-ups, never every frame.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class TransformEX {
 public:
  TransformEX() = delete;

  // The first child of `root` named `target`: direct children only, or with `penetrate` the
  // whole subtree, where each child is tested before its own subtree is searched and before
  // the next sibling is tested.
  static engine::Transform* FindChildEx(engine::Transform& root, const std::string& target, bool penetrate);
  // A top-level object named by the first segment of "A/B/C" (the first in the engine's order
  // among everything in memory), then direct children by the following segments. Empty
  // segments are kept (and match only an object with an empty name). A break after the first
  // segment logs "未发现对应Transform".
  static engine::Transform* FindEx(const std::string& target);
  // `root` followed by all its descendants.
  static std::vector<engine::Transform*> GetAllChild(engine::Transform& root);
  // Components of type C on `root` and every descendant, in GetAllChild order and, on each
  // object, in the object's own order.
  template <class C>
  static std::vector<C*> GetComponentsInChildrenEx(engine::Transform& root);
  // The same for a class known by its reflection entry (derived classes included).
  static std::vector<engine::Component*> GetComponentsInChildrenEx(engine::Transform& root, const engine::TypeInfo& type);
  // Descendants of `root` (never `root` itself) whose name contains any of `targets`.
  static std::vector<engine::Transform*> FindContain(engine::Transform& root, const std::vector<std::string>& targets);
  static std::vector<engine::Transform*> FindContain(engine::Transform& root, const std::string& target);
  // Names from the top-level ancestor down to `trans`, joined by "/".
  static std::string GetTransPath(const engine::Transform& trans);
};

template <class C>
std::vector<C*> TransformEX::GetComponentsInChildrenEx(engine::Transform& root) {
  std::vector<C*> out;
  for (engine::Transform* t : GetAllChild(root))
    for (C* c : t->gameObject().getComponents<C>()) out.push_back(c);
  return out;
}
