#pragma once
// What components, scene builders and tests reach of the running engine: its objects and their
// queries, its platform systems, scenes, routines and clock. The engine's own class (engine.h)
// is for the engine's parts, the programs that run an engine and the code that sets one up;
// everything else comes through here, so reworking the engine's class rebuilds little of the game.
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

// ---- objects ------------------------------------------------------------------------------
// A new object in engine `e`, in the scene being built or else the active scene, under `parent`
// (or at the top level). GameObject::create does the same in the current engine.
GameObject& createObject(Engine& e, std::string name, GameObject* parent = nullptr);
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

// ---- object templates -------------------------------------------------------------------
void registerTemplate(std::string name, std::function<GameObject&(Engine&)> build);
GameObject* loadTemplate(std::string_view name);

// While a build scope is open, life-cycle calls of new objects wait until it closes, so that
// builders can wire references between objects before anything runs. Scopes nest.
class BuildScope {
 public:
  BuildScope();  // on the current engine
  explicit BuildScope(Engine& e);
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  Engine& e_;
};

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

// Shorthands for game code.
void destroy(GameObject& object);  // deferred to the end of the frame, children with it
void destroy(Component& component);
// Moves the object's top-level ancestor to the persistent set that survives scene loads.
void keepAcrossLoads(GameObject& object);
// A fresh copy of a template in the active scene; nullptr (and an error logged) for an unknown name.
GameObject* instantiate(std::string_view templateName, GameObject* parent = nullptr);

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
