/*
 * Forwards free functions to whichever engine is current at the moment of the call. Nothing is
 * cached here, so two calls in a row can reach different engines if the current one changes
 * between them. The templates in world.h end in the plain functions below, which carry the wanted
 * type as a std::type_index, so that header needs only a forward declaration of Engine.
 */
#include "platform/core/world.h"

#include "platform/core/engine.h"
#include "platform/core/world_create.h"

namespace engine {
namespace world {

Engine& current() { return Engine::current(); }
Engine* currentOrNull() { return Engine::currentOrNull(); }

// Works on the engine passed in, even when another one is current.
GameObject& createObject(Engine& e, std::string name, GameObject* parent) {
  return e.createObject(std::move(name), parent);
}

GameObject* find(std::string_view nameOrPath) { return current().find(nameOrPath); }
GameObject* findByName(std::string_view name, bool includeInactive) {
  return current().findByName(name, includeInactive);
}
GameObject* findWithTag(std::string_view tag) { return current().findWithTag(tag); }
std::vector<GameObject*> findAllWithTag(std::string_view tag) { return current().findAllWithTag(tag); }
std::vector<GameObject*> roots() { return current().roots(); }
std::vector<GameObject*> allSceneObjects(bool includeInactive) { return current().allSceneObjects(includeInactive); }
std::vector<GameObject*> allObjectsInMemory() { return current().allObjectsInMemory(); }
size_t liveObjectCount() { return current().liveObjectCount(); }

void registerTemplate(std::string name, std::function<GameObject&(Engine&)> build) {
  current().registerTemplate(std::move(name), std::move(build));
}
GameObject* loadTemplate(std::string_view name) { return current().loadTemplate(name); }

SceneManager& scenes() { return current().scenes(); }
Scheduler& scheduler() { return current().scheduler(); }
TimeState& time() { return current().time(); }
void addStartupHook(std::function<void()> hook) { current().addStartupHook(std::move(hook)); }
void queueMessage(std::string objectName, std::string method, MessageArg arg) {
  current().queueMessage(std::move(objectName), std::move(method), std::move(arg));
}
void requestQuit() { current().requestQuit(); }
bool quitRequested() { return current().quitRequested(); }

// The type is the lookup key: findSystem<T> casts the result to T with static_cast, unchecked, so
// a system must be registered under the type it is asked for by.
EngineSystem* findSystemByType(std::type_index type) { return current().findSystemByType(type); }
EngineSystem& addSystem(std::unique_ptr<EngineSystem> system, std::type_index type) {
  // Bound before the move, since `system` may be empty afterwards; it must not be null on entry.
  EngineSystem& ref = *system;
  current().addSystem(std::move(system), type);
  return ref;
}

}  // namespace world

void destroy(GameObject& object) { Engine::current().destroy(object); }
void destroy(Component& component) { Engine::current().destroy(component); }
void keepAcrossLoads(GameObject& object) { Engine::current().keepAcrossLoads(object); }
GameObject* instantiate(std::string_view templateName, GameObject* parent) {
  return Engine::current().instantiate(templateName, parent);
}

}  // namespace engine
