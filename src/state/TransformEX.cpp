/*
 * Searches the live object tree in two ways: FindChildEx stops at its first match, while the
 * listing functions flatten a subtree through collect and then filter the result. FindEx picks a
 * top-level object, then takes one direct-child FindChildEx step per remaining path segment. The
 * returned pointers own nothing.
 */
#include "platform/engine.h"
#include "state/TransformEX.h"

namespace {

void collect(engine::Transform& node, std::vector<engine::Transform*>& out) {
  out.push_back(&node);
  for (size_t i = 0; i < node.childCount(); ++i) collect(node.child(i), out);
}

// Text without a slash, even empty text, gives one segment, so FindEx can call front() on the
// result. "A//B" gives "A", "", "B".
std::vector<std::string> splitPath(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t slash = text.find('/', start);
    out.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return out;
    start = slash + 1;
  }
}

}  // namespace

engine::Transform* TransformEX::FindChildEx(engine::Transform& root, const std::string& target, bool penetrate) {
  for (size_t i = 0; i < root.childCount(); ++i) {
    engine::Transform& child = root.child(i);
    if (child.gameObject().name() == target) return &child;
    if (penetrate)
      if (engine::Transform* found = FindChildEx(child, target, true)) return found;
  }
  return nullptr;
}

engine::Transform* TransformEX::FindEx(const std::string& target) {
  const std::vector<std::string> segments = splitPath(target);
  engine::Transform* current = nullptr;
  for (engine::GameObject* o : engine::world::allObjectsInMemory()) {
    // Skips objects already marked for destruction and those with a parent, so a path has to start
    // at a root.
    if (!o || o->isDestroyPending() || o->parent()) continue;
    if (o->name() == segments.front()) {
      current = &o->transform();
      break;
    }
  }
  if (!current) return nullptr;
  // There is no backtracking: if the first child named B lacks C, "A/B/C" fails even when a second
  // B has it.
  for (size_t i = 1; i < segments.size(); ++i) {
    current = FindChildEx(*current, segments[i], false);
    if (!current) {
      engine::Log::error("未发现对应Transform");
      return nullptr;
    }
  }
  return current;
}

std::vector<engine::Transform*> TransformEX::GetAllChild(engine::Transform& root) {
  std::vector<engine::Transform*> out;
  collect(root, out);
  return out;
}

std::vector<engine::Component*> TransformEX::GetComponentsInChildrenEx(engine::Transform& root,
                                                                        const engine::TypeInfo& type) {
  std::vector<engine::Component*> out;
  for (engine::Transform* t : GetAllChild(root))
    for (const auto& c : t->gameObject().components())
      if (c->typeInfo().isA(type)) out.push_back(c.get());
  return out;
}

std::vector<engine::Transform*> TransformEX::FindContain(engine::Transform& root, const std::vector<std::string>& targets) {
  std::vector<engine::Transform*> out;
  std::vector<engine::Transform*> all = GetAllChild(root);
  // collect puts root at index 0, so starting at 1 leaves it out.
  for (size_t i = 1; i < all.size(); ++i) {
    const std::string& name = all[i]->gameObject().name();
    for (const std::string& t : targets)
      if (name.find(t) != std::string::npos) {
        out.push_back(all[i]);
        // One matching fragment is enough; without the break, "RedCar" would be listed twice for
        // "Red" and "Car".
        break;
      }
  }
  return out;
}

std::vector<engine::Transform*> TransformEX::FindContain(engine::Transform& root, const std::string& target) {
  return FindContain(root, std::vector<std::string>{target});
}

std::string TransformEX::GetTransPath(const engine::Transform& trans) { return trans.gameObject().path(); }
