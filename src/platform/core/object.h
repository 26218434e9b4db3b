#pragma once
// Identity of everything the engine owns (scene objects and their components) and the weak,
// generation-checked handles that game code keeps instead of raw pointers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace engine {

// `slot` indexes the engine's object table; `serial` is unique for the whole process, so a
// handle can never resolve to a later object that reused the slot, even across engines.
struct ObjectId {
  uint32_t slot = 0;
  uint64_t serial = 0;
  explicit operator bool() const { return serial != 0; }
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ObjectId objectId() const { return id_; }
  // The number the automation interface shows as "id".
  uint64_t id() const { return id_.serial; }

 private:
  friend class Engine;
  ObjectId id_;
};

// Resolves an id in the current engine; nullptr once the object is destroyed.
Object* resolveObject(ObjectId id);

// A weak reference. Reads as empty once the object it names is destroyed. Dereferencing an
// empty handle throws (the frame loop logs it and carries on) instead of touching freed memory.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : id_(p ? static_cast<const Object*>(p)->objectId() : ObjectId{}) {}
  Handle(T& r) : id_(static_cast<const Object&>(r).objectId()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  T* get() const { return id_ ? static_cast<T*>(resolveObject(id_)) : nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  ObjectId id() const { return id_; }
  void reset() { id_ = {}; }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throw std::logic_error("use of a destroyed or unset object reference");
    return *p;
  }
  ObjectId id_;
};

}  // namespace engine
