#pragma once
// The single-instance pattern of long-lived components: the first one keeps itself in a static
// handle and survives scene loads; a copy placed in a later scene destroys its own object.
//
//   void onCreate() override {
//     if (!engine::claimSingleInstance(Instance, *this)) return;   // this copy is on its way out
//     ...
//   }
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace engine {

// True when `self` is now the instance (kept across loads); false when another live instance
// exists, in which case `self`'s object is destroyed at the end of the frame.
template <class T>
bool claimSingleInstance(Handle<T>& instance, T& self, bool keepAcrossSceneLoads = true) {
  T* current = instance.get();
  if (current && current != &self) {
    Engine::current().destroy(self.gameObject());
    return false;
  }
  instance = Handle<T>(&self);
  if (keepAcrossSceneLoads) Engine::current().keepAcrossLoads(self.gameObject());
  return true;
}

}  // namespace engine
