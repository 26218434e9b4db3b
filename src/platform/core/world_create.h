#pragma once
// Making and removing the running engine's objects: new objects, object templates, build scopes,
// destroying and keeping objects across scene loads. Kept apart from the lookups of world.h, so
// that code that only finds objects does not rebuild when these change.
//
// Each function acts on the current engine (the one running a frame or its start, or else the
// one made last), or on the engine it is handed, and throws std::logic_error when there is none.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Component;
class Engine;
class GameObject;

namespace world {

// A new object in engine `e`, in the scene being built or else the active scene, under `parent`
// (or at the top level). GameObject::create does the same in the current engine.
GameObject& createObject(Engine& e, std::string name, GameObject* parent = nullptr);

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

}  // namespace world

// Shorthands for game code.
void destroy(GameObject& object);  // deferred to the end of the frame, children with it
void destroy(Component& component);
// Moves the object's top-level ancestor to the persistent set that survives scene loads.
void keepAcrossLoads(GameObject& object);
// A fresh copy of a template in the active scene; nullptr (and an error logged) for an unknown name.
GameObject* instantiate(std::string_view templateName, GameObject* parent = nullptr);

}  // namespace engine
