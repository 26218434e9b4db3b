#pragma once
// The single-instance pattern of long-lived components: the first one keeps itself in a static
// handle and survives scene loads; a copy placed in a later scene destroys its own object.
//
//   void onCreate() override {
//     if (!engine::claimSingleInstance(Instance, *this)) return;   // this copy is on its way out
//     ...
//   }
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace engine {

namespace detail {
// The engine calls behind claimSingleInstance, out of line so this header needs no engine.h.
void destroyDuplicateInstance(GameObject& object);
void keepInstanceAcrossLoads(GameObject& object);
}  // namespace detail

// True when `self` is now the instance (kept across loads); false when another live instance
// exists, in which case `self`'s object is destroyed at the end of the frame.
template <class T>
bool claimSingleInstance(Handle<T>& instance, T& self, bool keepAcrossSceneLoads = true) {
  T* current = instance.get();
  if (current && current != &self) {
    detail::destroyDuplicateInstance(self.gameObject());
    return false;
  }
  instance = Handle<T>(&self);
  if (keepAcrossSceneLoads) detail::keepInstanceAcrossLoads(self.gameObject());
  return true;
}

}  // namespace engine
