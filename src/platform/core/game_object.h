#pragma once
// A scene object: name, tag, active flag, transform (parent and ordered children) and an
// ordered list of components. Objects are created and owned by the engine; keep a
// Handle<GameObject> where a reference must outlive the current call.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {

class Engine;

// Scene slots besides the build indices of loaded scenes.
inline constexpr int kPersistentScene = -1;  // kept across scene loads
inline constexpr int kTemplateStore = -2;    // object templates held in memory

class GameObject final : public Object {
 public:
  // Creates an object in the scene being built, or else the active scene, under `parent`
  // (or at the top level). Same as world::createObject(world::current(), ...).
  static GameObject& create(std::string name, GameObject* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* root();
  // Moves the object under a new parent (nullptr: top level). With `keepWorld` the world
  // position and rotation are kept.
  void setParent(GameObject* parent, bool keepWorld = true);
  size_t siblingIndex() const;
  void setSiblingIndex(size_t index);
  // A direct child by name, or a descendant by a "/"-separated path of names.
  GameObject* findChild(std::string_view nameOrPath) const;
  // Names from the top-level ancestor down, joined by "/".
  std::string path() const;

  int scene() const { return scene_; }
  bool isTemplate() const { return scene_ == kTemplateStore; }
  bool isDestroyPending() const { return pendingDestroy_; }
  Engine& engine() const { return *engine_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // This object and its descendants, depth-first pre-order; inactive ones only on request.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Sends a named message to every component of this object that answers it; returns how many
  // did. Inactive objects answer too (the caller decides; host messages only go to active ones).
  int sendMessage(std::string_view method, const MessageArg& arg = {});

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine& engine, std::string name) : name_(std::move(name)), transform_(*this), engine_(&engine) {}
  Component& attach(std::unique_ptr<Component> c, bool wantsUpdate, bool wantsLateUpdate);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Engine* engine_;
  int scene_ = 0;
};

// ---- templates ------------------------------------------------------------------------------

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  bool wantsUpdate = false, wantsLate = false;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    // Only behaviours that override the per-frame hooks join the per-frame lists.
    wantsUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Behaviour::*)()>;
    wantsLate = !std::is_same_v<decltype(&T::onLateUpdate), void (Behaviour::*)()>;
  }
  (void)T::staticType();
  return static_cast<T&>(attach(std::move(c), wantsUpdate, wantsLate));
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_)
    if (!c->pendingDestroy_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->pendingDestroy_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (GameObject* ch : children_)
    if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  out = getComponents<T>();
  for (GameObject* ch : children_) {
    auto sub = ch->getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace engine
