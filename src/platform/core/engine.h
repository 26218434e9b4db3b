#pragma once
// The engine: owns every scene object, the clock, the routine scheduler, the scene manager and
// the platform systems (physics, UI, audio, web, preferences, ...), and runs the frame.
// There is one current engine per process at a time (tests make a fresh one per case).
// This class is for the engine's own parts, the programs that run an engine and the code that
// sets one up (registers its scenes and templates); game code reaches it through world.h.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/message.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

class Scheduler;
class SceneManager;
namespace world {
class BuildScope;  // world_create.h
}  // namespace world

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  // ---- objects --------------------------------------------------------------------------
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Deferred to the end of the frame; the object and its children go with it.
  void destroy(GameObject& object);
  void destroy(Component& component);
  // Moves the object's top-level ancestor to the persistent set that survives scene loads.
  void keepAcrossLoads(GameObject& object);
  Object* resolve(ObjectId id) const;
  // Looks up by the number the automation interface shows as "id".
  Object* findById(uint64_t serial) const;

  // Top-level objects of the loaded scenes and the persistent set, in creation order.
  std::vector<GameObject*> roots() const;
  // Active objects only; `nameOrPath` may be "Root/Child/Leaf".
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findByName(std::string_view name, bool includeInactive) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  // Every object of the loaded scenes and the persistent set, depth-first pre-order.
  std::vector<GameObject*> allSceneObjects(bool includeInactive) const;
  // Everything in memory: scene objects, persistent ones and object templates, active or not.
  std::vector<GameObject*> allObjectsInMemory() const;

  // ---- object templates -----------------------------------------------------------------
  using TemplateBuilder = std::function<GameObject&(Engine&)>;
  void registerTemplate(std::string name, TemplateBuilder build);
  bool hasTemplate(std::string_view name) const;
  // The template's prototype, built once and held in memory (no life-cycle runs on it).
  GameObject* loadTemplate(std::string_view name);
  // A fresh copy in the active scene; nullptr (and an error logged) for an unknown name.
  GameObject* instantiate(std::string_view name, GameObject* parent = nullptr);

  // While a build scope is open, life-cycle calls of new objects wait (see world.h).
  using BuildScope = world::BuildScope;

  // ---- messages -------------------------------------------------------------------------
  // Queues a named message for the first active object with that name, delivered in step 1
  // of the next frame (how the host application talks to the game).
  void queueMessage(std::string objectName, std::string method, MessageArg arg = {});

  // ---- frame ----------------------------------------------------------------------------
  void addStartupHook(std::function<void()> hook);
  // Runs the start-up hooks and loads the first scene at once.
  void start(int firstSceneIndex);
  bool started() const { return started_; }
  // Runs one frame with this much real time passed.
  void step(double unscaledDeltaSeconds);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Scheduler& scheduler() { return *scheduler_; }
  SceneManager& scenes() { return *scenes_; }

  // A platform system of type T, created on first use.
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;
  EngineSystem* findSystemByType(std::type_index type) const;
  void addSystem(std::unique_ptr<EngineSystem> system, std::type_index type);

  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Number of live objects and components (for tests and the debug overlay).
  size_t liveObjectCount() const;

  // ---- used by GameObject, Behaviour and the scene manager --------------------------------
  void onAttached(Component& c, bool wantsUpdate, bool wantsLateUpdate);
  void onActiveChanged(GameObject& o, bool wasActive);
  void onEnabledChanged(Behaviour& b);
  void destroyNow(GameObject& o);
  // Destroys every top-level object that is neither kept across loads nor a template.
  void unloadSceneObjects();
  void notifySceneUnloading(int buildIndex);
  void notifySceneObjectsUnloaded(int buildIndex);
  void notifySceneLoaded(int buildIndex);
  void setCreationScene(int sceneSlot) { creationScene_ = sceneSlot; }
  int creationScene() const { return creationScene_; }
  void runGuarded(Behaviour& b, const char* hook, const std::function<void()>& fn);
  void reparent(GameObject& o, GameObject* newParent);
  const std::vector<GameObject*>& rootList() const { return roots_; }
  std::vector<GameObject*>& rootListMutable() { return roots_; }

 private:
  friend class world::BuildScope;
  struct Slot {
    Object* object = nullptr;
    uint64_t serial = 0;
  };
  ObjectId registerObject(Object& o);
  void unregisterObject(Object& o);
  void activate(GameObject& o);    // runs onCreate/onEnable for the subtree as it became active
  void createAndEnable(const Handle<Behaviour>& b);  // onCreate once, then onEnable if enabled
  void deactivate(GameObject& o);  // runs onDisable for the subtree
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void addToLists(Behaviour& b);
  void removeFromLists(Behaviour& b);
  void destroyComponentNow(Component& c);
  void flushBuildQueue();
  void runStarts();
  void runUpdates(bool late);
  void deliverMessages();
  void flushDestroys();
  std::vector<EngineSystem*> orderedSystems() const;

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<uint64_t, uint32_t> serialToSlot_;
  std::vector<GameObject*> roots_;
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;

  std::vector<Behaviour*> updateList_;
  std::vector<Behaviour*> lateList_;
  bool updateListDirty_ = false;
  bool lateListDirty_ = false;
  std::vector<Handle<Behaviour>> startQueue_;

  int buildDepth_ = 0;
  std::vector<Handle<Behaviour>> buildQueue_;
  std::vector<Handle<GameObject>> pendingDestroy_;
  std::vector<Handle<Component>> pendingComponentDestroy_;

  struct QueuedMessage {
    std::string objectName, method;
    MessageArg arg;
  };
  std::vector<QueuedMessage> messages_;

  struct TemplateEntry {
    TemplateBuilder build;
    Handle<GameObject> prototype;
  };
  std::unordered_map<std::string, TemplateEntry> templates_;

  std::vector<std::function<void()>> startupHooks_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;

  TimeState time_;
  double fixedAccumulator_ = 0;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  int creationScene_ = 0;
  bool started_ = false;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
  return detail::firstOfType<T>(allSceneObjects(includeInactive), includeInactive);
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
  return detail::allOfType<T>(allSceneObjects(includeInactive), includeInactive);
}

template <class T>
T& Engine::system() {
  if (T* s = findSystem<T>()) return *s;
  auto s = std::make_unique<T>(*this);
  T& ref = *s;
  addSystem(std::move(s), std::type_index(typeid(T)));
  return ref;
}

template <class T>
T* Engine::findSystem() const {
  return static_cast<T*>(findSystemByType(std::type_index(typeid(T))));
}

}  // namespace engine
