#pragma once
// What components, scene builders and tests reach of the running engine: its objects and their
// queries, its platform systems, scenes, routines and clock. The engine's own class (engine.h)
// is for the engine's parts, the programs that run an engine and the code that sets one up;
// everything else comes through here, so reworking the engine's class rebuilds little of the game.
// Making and removing objects (createObject, templates, build scopes, destroy) is in
// world_create.h, so that code that only looks objects up does not rebuild when those change.
//
// Each function acts on the current engine (the one running a frame or its start, or else the
// one made last) and throws std::logic_error when there is none.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/message.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace engine {

class Engine;

namespace world {

Engine& current();
Engine* currentOrNull();

// ---- looking objects up ---------------------------------------------------------------------
// Active objects only; `nameOrPath` may be "Root/Child/Leaf".
GameObject* find(std::string_view nameOrPath);
GameObject* findByName(std::string_view name, bool includeInactive);
GameObject* findWithTag(std::string_view tag);
std::vector<GameObject*> findAllWithTag(std::string_view tag);
// Top-level objects of the loaded scenes and the persistent set, in creation order.
std::vector<GameObject*> roots();
// Every object of the loaded scenes and the persistent set, depth-first pre-order.
std::vector<GameObject*> allSceneObjects(bool includeInactive);
// Everything in memory: scene objects, persistent ones and object templates, active or not.
std::vector<GameObject*> allObjectsInMemory();
// Active-only searches skip disabled behaviours too.
template <class T>
T* findObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false);
// Number of live objects and components.
size_t liveObjectCount();

// ---- systems, scenes, routines, clock, messages -------------------------------------------
// A platform system of type T, created on first use.
template <class T>
T& system();
template <class T>
T* findSystem();
SceneManager& scenes();
Scheduler& scheduler();
TimeState& time();
void addStartupHook(std::function<void()> hook);
// Delivered in step 1 of the next frame to the first active object with that name.
void queueMessage(std::string objectName, std::string method, MessageArg arg = {});
void requestQuit();
bool quitRequested();

// Behind the templates above.
EngineSystem* findSystemByType(std::type_index type);
EngineSystem& addSystem(std::unique_ptr<EngineSystem> system, std::type_index type);

}  // namespace world

// ---- templates ------------------------------------------------------------------------------

namespace detail {
template <class T>
T* firstOfType(const std::vector<GameObject*>& objects, bool includeInactive) {
  for (GameObject* o : objects)
    if (T* t = o->getComponent<T>()) {
      if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (!includeInactive && !t->enabled()) continue;
      }
      return t;
    }
  return nullptr;
}

template <class T>
std::vector<T*> allOfType(const std::vector<GameObject*>& objects, bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* o : objects)
    for (T* t : o->getComponents<T>()) {
      if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (!includeInactive && !t->enabled()) continue;
      }
      out.push_back(t);
    }
  return out;
}
}  // namespace detail

namespace world {

template <class T>
T* findObjectOfType(bool includeInactive) {
  return detail::firstOfType<T>(allSceneObjects(includeInactive), includeInactive);
}

template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive) {
  return detail::allOfType<T>(allSceneObjects(includeInactive), includeInactive);
}

template <class T>
T* findSystem() {
  return static_cast<T*>(findSystemByType(std::type_index(typeid(T))));
}

template <class T>
T& system() {
  if (T* s = findSystem<T>()) return *s;
  return static_cast<T&>(addSystem(std::make_unique<T>(current()), std::type_index(typeid(T))));
}

}  // namespace world
}  // namespace engine
