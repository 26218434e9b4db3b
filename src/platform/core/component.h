#pragma once
// Components are the parts of a scene object. Behaviours are components with life-cycle hooks.
//
// Life-cycle of a behaviour (see the main loop comment in engine.cpp for the frame order):
//   onCreate   once, when added to an active object (or when its object first becomes active);
//              during a scene build or template instantiation, after the whole tree exists
//   onEnable   each time it becomes enabled and active in the hierarchy
//   onStart    once, before its first onUpdate
//   onUpdate / onLateUpdate   every frame while enabled and active
//   onDisable  each time it stops being enabled and active (also before onDestroy)
//   onDestroy  once, when its object (or the component) is destroyed, if onCreate ran
//   onTriggerEnter / onCollisionEnter   physics contacts that began during a fixed step
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;
template <class C>
class Reflector;

// Declares the reflection entry points of a component class. Put it first in the class body
// and define `void Cls::reflect(engine::Reflector<Cls>& r)` in the class's .cpp file.
#define SPOTON_COMPONENT(Cls, Base)                                                        \
 public:                                                                                   \
  using ReflectBase = Base;                                                                \
  static const ::engine::TypeInfo& staticType() {                                          \
    static const ::engine::TypeInfo& info =                                                \
        ::engine::TypeRegistry::instance().define<Cls>(#Cls, &Base::staticType());        \
    return info;                                                                           \
  }                                                                                        \
  const ::engine::TypeInfo& typeInfo() const override { return staticType(); }             \
  static void reflect(::engine::Reflector<Cls>& r);



class Component : public Object {
 public:
  static const TypeInfo& staticType();
  virtual const TypeInfo& typeInfo() const;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  bool isBehaviour() const { return isBehaviour_; }

  template <class T>
  T* getComponent() const;

 protected:
  Component() = default;

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool pendingDestroy_ = false;

 protected:
  bool isBehaviour_ = false;
};

class Behaviour : public Component {
 public:
  static const TypeInfo& staticType();
  const TypeInfo& typeInfo() const override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

  // Runs the routine now up to its first wait; it then resumes on the main thread as its
  // waits end. It stops when this behaviour's object is deactivated or destroyed. A routine
  // started on an inactive object does not run (its frame is discarded) and 0 is returned.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Calls the named handler of this component (registered with its class) after a delay in
  // scaled seconds; repeating calls then fire every `repeatSeconds`.
  void invoke(const std::string& method, float delaySeconds);
  void invokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;

 protected:
  Behaviour() { isBehaviour_ = true; }

 private:
  friend class Engine;
  friend class Scheduler;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // onEnable ran and onDisable has not yet
  bool wantsUpdate_ = false;
  bool wantsLateUpdate_ = false;
  bool inStartQueue_ = false;
  int32_t updateIndex_ = -1;
  int32_t lateIndex_ = -1;
  uint32_t routineCount_ = 0;  // live routines owned, so stopping them on deactivation is cheap
  uint32_t invokeCount_ = 0;   // pending delayed calls
};

}  // namespace engine
