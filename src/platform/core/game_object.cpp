/*
 * Walks and edits the tree of scene objects and delivers named messages to components. Parent
 * pointers lead upward for the active state, root and path, while ordered child lists lead
 * downward for lookup and sibling order. Reparenting, component registration and activation
 * changes are handed to the engine, which hears of an activation change only when the effective
 * state really differs.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace engine {

GameObject& GameObject::create(std::string name, GameObject* parent) {
  return Engine::current().createObject(std::move(name), parent);
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // The effective state is sampled on both sides of the write. Under an inactive parent it is
  // false before and after, so the flag is stored but the engine is not notified.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  if (was != activeInHierarchy()) engine_->onActiveChanged(*this, was);
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Climbing from the new parent also catches parent == this. A cycle would make the upward loops
  // in root(), path() and activeInHierarchy() run forever.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) throw std::logic_error("cannot parent an object under its own descendant");
  // The world pose has to be read while the old parent is still in place.
  Vec3 worldPos = transform_.position();
  Quat worldRot = transform_.rotation();
  Vec3 worldScale = transform_.lossyScale();
  bool was = activeInHierarchy();
  engine_->reparent(*this, parent);
  if (keepWorld) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3(1);
    // Local scale is world scale divided by the parent's: 6 under a parent of 2 gives 3. An axis
    // where the parent is 0 gets 0 instead of a division by zero.
    transform_.setLocalScale(Vec3(ps.x ? worldScale.x / ps.x : 0, ps.y ? worldScale.y / ps.y : 0,
                                  ps.z ? worldScale.z / ps.z : 0));
  } else {
    transform_.setLocalPosition(transform_.localPosition());
  }
  if (was != activeInHierarchy()) engine_->onActiveChanged(*this, was);
}

size_t GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->rootList();
  // An object that is not in the list yields the list's size.
  return static_cast<size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void GameObject::setSiblingIndex(size_t index) {
  auto& list = parent_ ? parent_->children_ : engine_->rootListMutable();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions after removal: in A, B, C, moving A to 2 gives B, C, A. Larger
  // values land at the end.
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

GameObject* GameObject::findChild(std::string_view nameOrPath) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (true) {
    size_t slash = nameOrPath.find('/', start);
    std::string_view seg = nameOrPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const GameObject* next = nullptr;
    // The first child with a matching name is taken and there is no backtracking: with two
    // children "Arm", "Arm/Hand" looks only under the first.
    for (GameObject* ch : cur->children_)
      if (ch->name_ == seg) { next = ch; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) return const_cast<GameObject*>(cur);
    start = slash + 1;
  }
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Component& GameObject::attach(std::unique_ptr<Component> c, bool wantsUpdate, bool wantsLateUpdate) {
  c->owner_ = this;
  // The reference outlasts the move and later growth of the vector, because only the owning
  // pointer moves.
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_->onAttached(ref, wantsUpdate, wantsLateUpdate);
  return ref;
}

int GameObject::sendMessage(std::string_view method, const MessageArg& arg) {
  // Handlers may add or destroy components, so the loop runs over weak handles, not over the live
  // list. Components added meanwhile miss this message, and destroyed ones resolve to null.
  std::vector<Handle<Component>> targets;
  for (const auto& c : components_)
    if (!c->pendingDestroy_) targets.emplace_back(c.get());
  int handled = 0;
  for (auto& h : targets) {
    Component* c = h.get();
    if (!c) continue;
    const MessageHandler* fn = c->typeInfo().findHandler(method);
    if (!fn) continue;
    try {
      if ((*fn)(*c, arg)) ++handled;
      else
        Log::warning(std::string("message ") + std::string(method) + " to '" + path() + "': " + c->typeInfo().name +
                     " cannot take the argument " + describeArg(arg));
    } catch (const std::exception& e) {
      Log::error(std::string(c->typeInfo().name) + "." + std::string(method) + " on '" + path() + "' failed: " + e.what());
      // A handler that throws still counts as having answered, and the remaining components get
      // their turn. A rejected argument does not count.
      ++handled;
    }
  }
  return handled;
}

}  // namespace engine
