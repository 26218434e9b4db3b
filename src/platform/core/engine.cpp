/*
 * Holds every scene object and component of one running game, gives each an id, and drives them
 * frame by frame. A behaviour enters through onAttached, passes createAndEnable and
 * enableBehaviour, waits in the start queue, and is then called from the update lists. Destroy
 * requests are queued and carried out near the end of step(), after rendering. Hooks may add,
 * disable or destroy nearly anything, so the work queues hold handles that are checked again at
 * each use, and state flags are set before the hook runs. Ids resolve through whichever engine is
 * current, which is why start(), step() and the destructor make this one current first.
 */
#include "platform/core/engine.h"
#include "platform/core/single_instance.h"

#include <algorithm>
#include <atomic>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/world_create.h"

namespace engine {
namespace {

Engine* gCurrent = nullptr;
// Shared by all engines and not reset, so an id made by one engine finds nothing in another even
// where the slot numbers agree. Relaxed order is enough, since just the uniqueness of the number
// matters.
std::atomic<uint64_t> gSerial{1};

// At most this many fixed steps per frame; a longer stall drops the rest of its time rather
// than spiralling (a frame of 0.2 s still gets all of its physics).
constexpr int kMaxFixedStepsPerFrame = 10;

// Lists parents before their children. With activeOnly an inactive object cuts off its whole
// branch: active A over inactive B over active C gives just A. The ancestors of `o` are not looked
// at, so callers that care must check activeInHierarchy themselves.
void collectSubtree(GameObject& o, std::vector<GameObject*>& out, bool activeOnly) {
  if (activeOnly && !o.activeSelf()) return;
  out.push_back(&o);
  for (GameObject* ch : o.children()) collectSubtree(*ch, out, activeOnly);
}

// While an engine runs a frame or its start, it is the current one, so that what runs in it
// (builders, components, world.h) reaches this engine even when another was made after it.
class CurrentDuring {
 public:
  // Scopes may nest, one engine stepping inside another: each remembers the engine it displaced
  // and puts it back, also when an exception leaves the scope.
  explicit CurrentDuring(Engine* e) : outer_(gCurrent) { gCurrent = e; }
  ~CurrentDuring() { gCurrent = outer_; }
  CurrentDuring(const CurrentDuring&) = delete;
  CurrentDuring& operator=(const CurrentDuring&) = delete;

 private:
  Engine* outer_;
};

}  // namespace

Object* resolveObject(ObjectId id) { return gCurrent ? gCurrent->resolve(id) : nullptr; }

// The scheduler and the scene manager are built before gCurrent names this engine, so their
// constructors must use the reference they are given and not Engine::current().
Engine::Engine()
    : scheduler_(std::make_unique<Scheduler>(*this)), scenes_(std::make_unique<SceneManager>(*this)) {
  previous_ = gCurrent;
  gCurrent = this;
  slots_.push_back({});  // slot 0 is never used, so a zero id is always empty
}

Engine::~Engine() {
  Engine* outer = gCurrent;
  // The onDestroy hooks run below may resolve handles or call Engine::current(), and both must
  // reach the engine being destroyed.
  gCurrent = this;
  // Objects first (their onDestroy may still talk to systems), then routines, then systems.
  while (!roots_.empty()) destroyNow(*roots_.back());
  // destroyNow still calls the scheduler to stop routines, so it can go only after the last
  // object.
  scheduler_.reset();
  while (!systems_.empty()) systems_.pop_back();
  // If this engine was the current one, the engine that was current when it was made takes over;
  // otherwise the current one stays.
  gCurrent = (outer == this) ? previous_ : outer;
}

Engine& Engine::current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}
Engine* Engine::currentOrNull() { return gCurrent; }

// ---- object table ------------------------------------------------------------------------

ObjectId Engine::registerObject(Object& o) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    // A freed slot is used again before the table grows. The new serial keeps old ids dead: after
    // {3, 7} is destroyed the slot may hold {3, 8}, and resolving {3, 7} gives null.
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  uint64_t serial = gSerial.fetch_add(1, std::memory_order_relaxed);
  slots_[slot] = {&o, serial};
  serialToSlot_[serial] = slot;
  o.id_ = {slot, serial};
  return o.id_;
}

void Engine::unregisterObject(Object& o) {
  ObjectId id = o.id_;
  // The serial test makes a second call for the same object harmless: the slot is not freed twice,
  // nor taken from a newer object that has moved in.
  if (id.slot < slots_.size() && slots_[id.slot].serial == id.serial) {
    slots_[id.slot] = {};
    freeSlots_.push_back(id.slot);
  }
  serialToSlot_.erase(id.serial);
}

Object* Engine::resolve(ObjectId id) const {
  if (id.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.slot];
  return s.serial == id.serial ? s.object : nullptr;
}

// For callers that kept just the serial; the map supplies the slot. It changes together with the
// slot table, so an entry found here points to a live object.
Object* Engine::findById(uint64_t serial) const {
  auto it = serialToSlot_.find(serial);
  return it == serialToSlot_.end() ? nullptr : slots_[it->second].object;
}

// Counts components as well as game objects, since both are registered.
size_t Engine::liveObjectCount() const { return serialToSlot_.size(); }

// ---- creation and hierarchy --------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& o = *owned;
  registerObject(o);
  // This map owns the object. The children and root lists hold plain pointers, so removing an
  // object from them does not free it.
  objects_[&o] = std::move(owned);
  // A child belongs to its parent's scene; a root gets creationScene_, which loadTemplate switches
  // to the template store while it builds a prototype.
  o.scene_ = parent ? parent->scene_ : creationScene_;
  o.parent_ = parent;
  if (parent) parent->children_.push_back(&o);
  else roots_.push_back(&o);
  return o;
}

// Moves `o` to the end of its new parent's children, or of the roots when newParent is null.
// newParent must lie outside the subtree of `o`, or the walk below would not end.
void Engine::reparent(GameObject& o, GameObject* newParent) {
  auto& oldList = o.parent_ ? o.parent_->children_ : roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), &o), oldList.end());
  o.parent_ = newParent;
  if (newParent) newParent->children_.push_back(&o);
  else roots_.push_back(&o);
  // Under a parent the object takes the parent's scene. As a root, a persistent or template object
  // keeps its mark, and any other joins the scene now being created.
  int scene = newParent ? newParent->scene_ : (o.scene_ == kPersistentScene || o.scene_ == kTemplateStore ? o.scene_ : creationScene_);
  std::vector<GameObject*> sub;
  collectSubtree(o, sub, false);
  for (GameObject* s : sub) s->scene_ = scene;
}

// Marks the whole tree from its root down, not just `object`, because unloadSceneObjects decides
// by the root's scene and would destroy a marked child along with an unmarked root.
void Engine::keepAcrossLoads(GameObject& object) {
  GameObject* r = object.root();
  std::vector<GameObject*> sub;
  collectSubtree(*r, sub, false);
  for (GameObject* s : sub) s->scene_ = kPersistentScene;
}

void Engine::onAttached(Component& c, bool wantsUpdate, bool wantsLateUpdate) {
  // Registration comes first because the handles made from here on resolve through the id.
  registerObject(c);
  if (!c.isBehaviour()) return;
  auto& b = static_cast<Behaviour&>(c);
  b.wantsUpdate_ = wantsUpdate;
  b.wantsLateUpdate_ = wantsLateUpdate;
  GameObject& o = c.gameObject();
  if (o.isTemplate()) return;
  // While a tree is being built, hooks wait in the queue so that onCreate can find siblings and
  // children added later.
  if (buildDepth_ > 0) {
    buildQueue_.emplace_back(&b);
    return;
  }
  // Goes over the whole active subtree of `o`; behaviours already created and enabled are passed
  // over by their flags.
  if (o.activeInHierarchy()) activate(o);
}

// Keeps one failing hook from ending the frame: a std::exception is logged with the class, hook
// and object path, and the caller goes on. Exceptions of other types pass through.
void Engine::runGuarded(Behaviour& b, const char* hook, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::string where = resolve(b.objectId()) ? b.gameObject().path() : std::string("?");
    Log::error(b.typeInfo().name + "." + hook + " on '" + where + "' failed: " + e.what());
  }
}

// An index of -1 means not listed. The stored index lets removeFromLists find the entry without a
// search, and the test against it prevents a double entry.
void Engine::addToLists(Behaviour& b) {
  if (b.wantsUpdate_ && b.updateIndex_ < 0) {
    b.updateIndex_ = static_cast<int32_t>(updateList_.size());
    updateList_.push_back(&b);
  }
  if (b.wantsLateUpdate_ && b.lateIndex_ < 0) {
    b.lateIndex_ = static_cast<int32_t>(lateList_.size());
    lateList_.push_back(&b);
  }
}

void Engine::removeFromLists(Behaviour& b) {
  if (b.updateIndex_ >= 0) {
    // The entry is blanked rather than erased because runUpdates may be walking this list; erasing
    // would shift the entries and spoil the other stored indices. runUpdates closes the gaps after
    // its loop.
    updateList_[static_cast<size_t>(b.updateIndex_)] = nullptr;
    b.updateIndex_ = -1;
    updateListDirty_ = true;
  }
  if (b.lateIndex_ >= 0) {
    lateList_[static_cast<size_t>(b.lateIndex_)] = nullptr;
    b.lateIndex_ = -1;
    lateListDirty_ = true;
  }
}

void Engine::enableBehaviour(Behaviour& b) {
  if (b.enableNotified_) return;
  // Set before the hook, so an onEnable that disables its own behaviour gets a matching onDisable,
  // and a nested enable does nothing.
  b.enableNotified_ = true;
  addToLists(b);
  // The queue flag keeps a behaviour switched on, off and on again before its first start from
  // being queued twice. onStart itself runs later, in runStarts.
  if (!b.started_ && !b.inStartQueue_) {
    b.inStartQueue_ = true;
    startQueue_.emplace_back(&b);
  }
  runGuarded(b, "onEnable", [&] { b.onEnable(); });
}

// Undoes enableBehaviour and does nothing if that has not run. started_ stays set, so enabling the
// behaviour again does not repeat onStart.
void Engine::disableBehaviour(Behaviour& b) {
  if (!b.enableNotified_) return;
  b.enableNotified_ = false;
  removeFromLists(b);
  runGuarded(b, "onDisable", [&] { b.onDisable(); });
}

void Engine::activate(GameObject& o) {
  if (o.isTemplate()) return;
  std::vector<GameObject*> sub;
  collectSubtree(o, sub, true);
  // Handles are gathered before any hook runs, because a hook can add components or destroy
  // objects and so change the lists being walked.
  std::vector<Handle<Behaviour>> behaviours;
  for (GameObject* s : sub)
    for (const auto& c : s->components_)
      if (c->isBehaviour() && !c->pendingDestroy_) behaviours.emplace_back(static_cast<Behaviour*>(c.get()));
  for (auto& h : behaviours) createAndEnable(h);
}

void Engine::createAndEnable(const Handle<Behaviour>& h) {
  Behaviour* b = h.get();
  // Checked here and not just when queued: a hook that ran earlier in the same batch may have
  // destroyed, deactivated or already handled this behaviour.
  if (!b || b->pendingDestroy_ || b->gameObject().isTemplate() || !b->gameObject().activeInHierarchy()) return;
  if (!b->created_) {
    // Set before the hook, so that an activation started from inside onCreate does not run it a
    // second time.
    b->created_ = true;
    runGuarded(*b, "onCreate", [&] { b->onCreate(); });
    b = h.get();  // onCreate may have destroyed or deactivated it
    if (!b || !b->gameObject().activeInHierarchy()) return;
  }
  // A disabled behaviour on an active object still gets its onCreate; just onEnable and the start
  // wait for it to be enabled.
  if (b->enabled_) enableBehaviour(*b);
}

void Engine::deactivate(GameObject& o) {
  std::vector<GameObject*> sub;
  // Inactive branches are walked too, which costs no extra hooks, since disableBehaviour skips
  // whatever is not enabled.
  collectSubtree(o, sub, false);
  std::vector<Handle<Behaviour>> behaviours;
  for (GameObject* s : sub)
    for (const auto& c : s->components_)
      if (c->isBehaviour()) behaviours.emplace_back(static_cast<Behaviour*>(c.get()));
  for (auto& h : behaviours) {
    Behaviour* b = h.get();
    if (!b) continue;
    disableBehaviour(*b);
    // Applies to disabled behaviours as well: switching a behaviour off leaves its routines
    // running, but deactivating its object stops them. Delayed calls are not cancelled here; the
    // destroy paths do that.
    if (b->routineCount_ > 0) scheduler_->stopOwnedBy(*b);
  }
}

void Engine::onActiveChanged(GameObject& o, bool wasActive) {
  if (o.isTemplate()) return;
  if (wasActive) {
    deactivate(o);
    return;
  }
  // Switched on during a build: the behaviours wait for the end of the build like newly attached
  // ones. Switching off, above, takes effect at once.
  if (buildDepth_ > 0) {
    std::vector<GameObject*> sub;
    collectSubtree(o, sub, true);
    for (GameObject* s : sub)
      for (const auto& c : s->components_)
        if (c->isBehaviour()) buildQueue_.emplace_back(static_cast<Behaviour*>(c.get()));
    return;
  }
  activate(o);
}

void Engine::onEnabledChanged(Behaviour& b) {
  GameObject& o = b.gameObject();
  // Before onCreate has run nothing is done, because createAndEnable reads enabled_ itself once
  // the hook has returned.
  if (o.isTemplate() || !o.activeInHierarchy() || !b.created_) return;
  if (b.enabled_) enableBehaviour(b);
  else disableBehaviour(b);
}

world::BuildScope::BuildScope() : BuildScope(Engine::current()) {}
world::BuildScope::BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
// Only the outermost scope releases the queue. An instantiate inside a scene build takes the depth
// from 1 to 2 and back to 1, so its hooks wait until the scene's own scope brings it to 0.
world::BuildScope::~BuildScope() {
  if (--e_.buildDepth_ == 0) e_.flushBuildQueue();
}

void Engine::flushBuildQueue() {
  // Repeats because the hooks may queue more. Each batch is moved out first, so additions go to a
  // fresh list and not the one being walked.
  while (!buildQueue_.empty()) {
    auto queue = std::move(buildQueue_);
    buildQueue_.clear();
    for (auto& h : queue) createAndEnable(h);
  }
}

// ---- destruction -------------------------------------------------------------------------

void Engine::destroy(GameObject& object) {
  // Only marks and queues: the object stays usable until flushDestroys at the end of the step, and
  // asking again does nothing.
  if (object.pendingDestroy_) return;
  object.pendingDestroy_ = true;
  pendingDestroy_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
  if (component.pendingDestroy_) return;
  component.pendingDestroy_ = true;
  pendingComponentDestroy_.emplace_back(&component);
}

// Runs the last hooks and cuts every tie to the engine, but leaves the component in its object's
// list; the caller must erase it there, which frees it.
void Engine::destroyComponentNow(Component& c) {
  if (c.isBehaviour()) {
    auto& b = static_cast<Behaviour&>(c);
    Handle<Behaviour> h(&b);
    disableBehaviour(b);
    // The handle is tested before `b` is touched, since onDisable may already have destroyed the
    // component. onDestroy is owed just to behaviours whose onCreate ran.
    if (h && b.created_) runGuarded(b, "onDestroy", [&] { b.onDestroy(); });
    if (!h) return;
    if (b.routineCount_ > 0) scheduler_->stopOwnedBy(b);
    if (b.invokeCount_ > 0) scheduler_->cancelInvoke(b, {});
    removeFromLists(b);
  }
  unregisterObject(c);
}

// Destroys `o` with its whole subtree at once. The order matters: onDisable for all, then
// onDestroy for all, then ids and schedules are dropped, and memory is freed last, so hooks still
// see a complete tree.
void Engine::destroyNow(GameObject& o) {
  Handle<GameObject> self(&o);
  std::vector<GameObject*> sub;
  collectSubtree(o, sub, false);
  // Disable first (only what is active runs onDisable), then onDestroy for everything created.
  if (o.activeInHierarchy() && !o.isTemplate()) deactivate(o);
  std::vector<Handle<Behaviour>> behaviours;
  for (GameObject* s : sub)
    for (const auto& c : s->components_)
      if (c->isBehaviour()) behaviours.emplace_back(static_cast<Behaviour*>(c.get()));
  for (auto& h : behaviours) {
    Behaviour* b = h.get();
    if (b && b->created_) {
      // Cleared before the hook, so that a nested destroy of the same subtree cannot run onDestroy
      // twice.
      b->created_ = false;
      runGuarded(*b, "onDestroy", [&] { b->onDestroy(); });
    }
  }
  if (!self) return;
  // onDestroy may have added children; take the subtree again.
  sub.clear();
  collectSubtree(o, sub, false);
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &o), list.end());
  o.parent_ = nullptr;
  for (GameObject* s : sub) {
    for (const auto& c : s->components_) {
      if (c->isBehaviour()) {
        auto& b = static_cast<Behaviour&>(*c);
        // Repeated although deactivate has run, since an onDestroy hook may have enabled something
        // again.
        removeFromLists(b);
        if (b.routineCount_ > 0) scheduler_->stopOwnedBy(b);
        if (b.invokeCount_ > 0) scheduler_->cancelInvoke(b, {});
      }
      unregisterObject(*c);
    }
    unregisterObject(*s);
  }
  // Freed in a separate pass, when every id in the subtree is already dead. Each object is owned
  // by this map and not by its parent, so each must be erased.
  for (GameObject* s : sub) objects_.erase(s);
}

void Engine::flushDestroys() {
  // Hooks may ask for further destroys, which later rounds take up. The limit of 16 stops hooks
  // that keep creating and destroying from holding the frame; what is left waits for the next
  // step.
  for (int round = 0; round < 16 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++round) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& h : comps) {
      Component* c = h.get();
      if (!c) continue;
      GameObject& o = c->gameObject();
      destroyComponentNow(*c);
      auto& list = o.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }), list.end());
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // If a parent and its child were both queued, destroying the parent empties the child's
    // handle, and it is skipped.
    for (auto& h : objs)
      if (GameObject* o = h.get()) destroyNow(*o);
  }
}

void Engine::unloadSceneObjects() {
  // Collected first because destroyNow removes entries from roots_, and a hook may destroy another
  // root in the list.
  std::vector<Handle<GameObject>> doomed;
  for (GameObject* r : roots_)
    if (r->scene_ != kPersistentScene && r->scene_ != kTemplateStore) doomed.emplace_back(r);
  for (auto& h : doomed)
    if (GameObject* o = h.get()) destroyNow(*o);
}

void Engine::notifySceneUnloading(int buildIndex) {
  for (EngineSystem* s : orderedSystems()) s->sceneUnloading(buildIndex);
}

void Engine::notifySceneObjectsUnloaded(int buildIndex) {
  for (EngineSystem* s : orderedSystems()) s->sceneObjectsUnloaded(buildIndex);
}

void Engine::notifySceneLoaded(int buildIndex) {
  for (EngineSystem* s : orderedSystems()) s->sceneLoaded(buildIndex);
}

// ---- lookups -----------------------------------------------------------------------------

std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_)
    if (r->scene_ != kTemplateStore) out.push_back(r);
  return out;
}

// Template prototypes are left out. Without includeInactive an active object under an inactive
// parent is left out as well.
std::vector<GameObject*> Engine::allSceneObjects(bool includeInactive) const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_)
    if (r->scene_ != kTemplateStore) collectSubtree(*r, out, !includeInactive);
  return out;
}

std::vector<GameObject*> Engine::allObjectsInMemory() const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_) collectSubtree(*r, out, false);
  return out;
}

// A plain name is searched for at any depth; a path must begin at a root. "Canvas/Panel/Title"
// looks for active roots named "Canvas" and asks each for "Panel/Title". If one has no active
// match, the next root of that name is tried.
GameObject* Engine::find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) return findByName(nameOrPath, false);
  std::string_view first = nameOrPath.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->scene_ == kTemplateStore || !r->activeSelf() || r->name() != first) continue;
    GameObject* o = r->findChild(nameOrPath.substr(slash + 1));
    if (o && o->activeInHierarchy()) return o;
  }
  return nullptr;
}

// The first match wins, roots in list order and each tree parent first. Every call collects all
// the objects, so keep the result rather than asking each frame.
GameObject* Engine::findByName(std::string_view name, bool includeInactive) const {
  for (GameObject* o : allSceneObjects(includeInactive))
    if (o->name() == name) return o;
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (GameObject* o : allSceneObjects(false))
    if (o->tag() == tag) return o;
  return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : allSceneObjects(false))
    if (o->tag() == tag) out.push_back(o);
  return out;
}

// ---- templates ---------------------------------------------------------------------------

void Engine::registerTemplate(std::string name, TemplateBuilder build) {
  // Registering a name again replaces the builder and forgets the prototype, so the next
  // loadTemplate builds a new one.
  templates_[std::move(name)] = TemplateEntry{std::move(build), {}};
}

bool Engine::hasTemplate(std::string_view name) const { return templates_.count(std::string(name)) > 0; }

GameObject* Engine::loadTemplate(std::string_view name) {
  auto it = templates_.find(std::string(name));
  if (it == templates_.end()) {
    Log::error("no object template named \"" + std::string(name) + "\"");
    return nullptr;
  }
  // Built at the first request and then reused. A failed build leaves the prototype empty, so the
  // next call tries again.
  if (!it->second.prototype) {
    int saved = creationScene_;
    // Everything the builder makes as a root now lands in the template store, where scene lookups
    // do not see it and its hooks do not run.
    creationScene_ = kTemplateStore;
    GameObject* proto = nullptr;
    try {
      proto = &it->second.build(*this);
    } catch (const std::exception& e) {
      Log::error("object template \"" + std::string(name) + "\" failed to build: " + e.what());
    }
    creationScene_ = saved;
    if (!proto) return nullptr;
    it->second.prototype = proto;
  }
  return it->second.prototype.get();
}

GameObject* Engine::instantiate(std::string_view name, GameObject* parent) {
  auto it = templates_.find(std::string(name));
  if (it == templates_.end()) {
    Log::error("no object template named \"" + std::string(name) + "\"");
    return nullptr;
  }
  loadTemplate(name);  // keeps the prototype in memory, as a loaded resource would be
  // Holds back the hooks until this function returns, after the builder has finished and the
  // parent is set, so onCreate sees the new object in its final place.
  BuildScope scope(*this);
  GameObject* root = nullptr;
  try {
    // The prototype is not copied; the builder runs again for each instance.
    root = &it->second.build(*this);
  } catch (const std::exception& e) {
    Log::error("object template \"" + std::string(name) + "\" failed to build: " + e.what());
    return nullptr;
  }
  if (parent) root->setParent(parent, false);
  return root;
}

// ---- messages ----------------------------------------------------------------------------

void Engine::queueMessage(std::string objectName, std::string method, MessageArg arg) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::deliverMessages() {
  // Taken out first, so a message queued by a handler waits for the next frame instead of
  // extending this loop.
  auto queue = std::move(messages_);
  messages_.clear();
  for (auto& m : queue) {
    GameObject* o = findByName(m.objectName, false);
    if (!o) {
      Log::warning("message " + m.method + ": no active object named \"" + m.objectName + "\"");
      continue;
    }
    if (o->sendMessage(m.method, m.arg) == 0)
      Log::warning("message " + m.method + " to \"" + m.objectName + "\" has no receiver");
  }
}

// ---- systems and the frame ---------------------------------------------------------------

EngineSystem* Engine::findSystemByType(std::type_index type) const {
  for (const auto& [t, s] : systems_)
    if (t == type) return s.get();
  return nullptr;
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system, std::type_index type) {
  systems_.emplace_back(type, std::move(system));
}

std::vector<EngineSystem*> Engine::orderedSystems() const {
  std::vector<EngineSystem*> out;
  for (const auto& [t, s] : systems_) out.push_back(s.get());
  // Systems of equal order keep the order in which they were added.
  std::stable_sort(out.begin(), out.end(), [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
  return out;
}

void Engine::addStartupHook(std::function<void()> hook) { startupHooks_.push_back(std::move(hook)); }

void Engine::start(int firstSceneIndex) {
  if (started_) return;
  CurrentDuring current(this);
  started_ = true;
  // Hooks run before the first scene loads, so what they set up is there for its builders. One
  // that fails is logged and the rest still run.
  for (auto& hook : startupHooks_) {
    try {
      hook();
    } catch (const std::exception& e) {
      Log::error(std::string("start-up hook failed: ") + e.what());
    }
  }
  scenes_->loadSceneNow(firstSceneIndex);
}

void Engine::runStarts() {
  // Loops until nothing is queued, so a behaviour enabled by another's onStart also starts in this
  // frame, before the updates.
  while (!startQueue_.empty()) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& h : queue) {
      Behaviour* b = h.get();
      if (!b) continue;
      // Cleared before the checks below, so a behaviour disabled before its start can be queued
      // again when it is next enabled.
      b->inStartQueue_ = false;
      if (!b->enableNotified_ || b->started_) continue;
      // A behaviour already on its way out never starts (a duplicate single instance, say).
      bool doomed = b->pendingDestroy_;
      for (const GameObject* o = &b->gameObject(); o && !doomed; o = o->parent()) doomed = o->isDestroyPending();
      if (doomed) continue;
      b->started_ = true;
      runGuarded(*b, "onStart", [&] { b->onStart(); });
    }
  }
}

void Engine::runUpdates(bool late) {
  auto& list = late ? lateList_ : updateList_;
  // The count is fixed at the start, so behaviours added by an update wait for the next frame.
  // Access is by index because adding may move the list's storage.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (!b || !b->started_) continue;
    try {
      if (late) b->onLateUpdate();
      else b->onUpdate();
    } catch (const std::exception& e) {
      Log::error(b->typeInfo().name + (late ? ".onLateUpdate" : ".onUpdate") + " on '" + b->gameObject().path() +
                 "' failed: " + e.what());
    }
  }
  bool& dirty = late ? lateListDirty_ : updateListDirty_;
  if (dirty) {
    dirty = false;
    // Closes the gaps and keeps the order: [a, null, c] becomes [a, c], and the stored index of c
    // changes from 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      (late ? list[w]->lateIndex_ : list[w]->updateIndex_) = static_cast<int32_t>(w);
      ++w;
    }
    list.resize(w);
  }
}

// The frame, in order. Keep this comment true when changing the loop.
//   1. Systems poll the window and input; queued host messages are delivered.
//   2. Fixed physics steps of 20 ms for the scaled time that has passed (none at time scale 0,
//      none past Time::limitFixedSteps), each followed by its trigger-enter and collision-enter
//      callbacks.
//   3. onStart of behaviours that have not started; then onUpdate of every active behaviour.
//   4. Routines resume (timed, next-frame and predicate waits); delayed calls fire.
//   5. onLateUpdate; background scene loads advance; systems' late work (UI tweens on real
//      time, layout, web transfers pumped without blocking).
//   6. Render (no system renders headless); end-of-frame waits resume.
//   7. Deferred destroys; a requested scene load takes effect; systems' end of frame
//      (changed preferences are flushed).
void Engine::step(double unscaledDeltaSeconds) {
  CurrentDuring current(this);
  // Written as a negated test so that NaN also becomes 0, besides negative values.
  if (!(unscaledDeltaSeconds > 0)) unscaledDeltaSeconds = 0;
  const double scaled = unscaledDeltaSeconds * time_.timeScale;
  time_.frameCount++;
  time_.unscaledDeltaSeconds = static_cast<float>(unscaledDeltaSeconds);
  time_.deltaSeconds = static_cast<float>(scaled);
  time_.unscaledTimeSeconds += unscaledDeltaSeconds;
  time_.timeSeconds += scaled;

  auto systems = orderedSystems();
  for (EngineSystem* s : systems) s->beginFrame();
  deliverMessages();

  fixedAccumulator_ += scaled;
  int steps = 0;
  constexpr double kStep = TimeState::kFixedStepSeconds;
  // The small tolerance keeps rounding error from delaying a step that is due. A frame of 0.05 s
  // runs two steps and carries 0.01 s over. A negative fixedStepsAllowed means no limit, and 0
  // holds the physics.
  while (fixedAccumulator_ >= kStep - 1e-9 && steps < kMaxFixedStepsPerFrame && time_.fixedStepsAllowed != 0) {
    for (EngineSystem* s : systems) s->fixedStep(TimeState::kFixedStepSeconds);
    fixedAccumulator_ -= kStep;
    ++steps;
    if (time_.fixedStepsAllowed > 0) --time_.fixedStepsAllowed;
  }
  // Held by a step limit: the time that has passed is not owed to the physics afterwards.
  if (time_.fixedStepsAllowed == 0) fixedAccumulator_ = 0;
  // After a stall of 0.5 s, ten steps use 0.2 s and the other 0.3 s is dropped. A remainder of one
  // step or less is kept.
  if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ > kStep) fixedAccumulator_ = 0;

  runStarts();
  runUpdates(false);

  scheduler_->resumeFrameWaits();

  runUpdates(true);
  scenes_->advanceAsync();
  for (EngineSystem* s : systems) s->lateFrame();

  for (EngineSystem* s : systems) s->render();
  scheduler_->resumeEndOfFrameWaits();

  // Objects marked in this frame go before a requested scene takes over, so their hooks run while
  // the old scene is still there.
  flushDestroys();
  scenes_->applyPending();
  // The order is worked out anew, because systems may have been added since the frame began, for
  // example by the scene load just above.
  for (EngineSystem* s : orderedSystems()) s->endFrame();
}

namespace detail {
// The duplicate lives on until the end of the frame, but runStarts passes over it, so its onStart
// does not run if it was still waiting.
void destroyDuplicateInstance(GameObject& object) { Engine::current().destroy(object); }
void keepInstanceAcrossLoads(GameObject& object) { Engine::current().keepAcrossLoads(object); }
}  // namespace detail

}  // namespace engine
