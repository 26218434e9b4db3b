/*
 * Keeps scene builders by build index and switches between them in two phases. A request only
 * records an index in `pending_`, at once for a direct load or after a few `advanceAsync` calls
 * for a background one, and `applyPending` later hands that index to `loadSceneNow`. There the old
 * objects go before the builder runs, and listeners are told last.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/world_create.h"

namespace engine {

void SceneManager::registerScene(int buildIndex, std::string name, Builder build) {
  // Registering an index again replaces its name and builder.
  entries_[buildIndex] = Entry{std::move(name), std::move(build)};
}

bool SceneManager::hasScene(int buildIndex) const { return entries_.count(buildIndex) > 0; }

int SceneManager::indexOf(std::string_view name) const {
  // The map is ordered, so of two scenes sharing a name the lowest build index wins.
  for (const auto& [i, e] : entries_)
    if (e.name == name) return i;
  return -1;
}

std::string SceneManager::nameOf(int buildIndex) const {
  auto it = entries_.find(buildIndex);
  return it == entries_.end() ? std::string() : it->second.name;
}

bool SceneManager::loadScene(int buildIndex) {
  if (!hasScene(buildIndex)) {
    Log::error("scene " + std::to_string(buildIndex) + " is not in the scene list");
    return false;
  }
  pending_ = buildIndex;
  if (async_) {
    // The holder of the replaced operation sees `done` while `progress` stays below 1.
    async_->done = true;  // a direct load overrides a background one
    async_.reset();
  }
  return true;
}

bool SceneManager::loadScene(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::error("scene \"" + std::string(name) + "\" is not in the scene list");
    return false;
  }
  return loadScene(i);
}

std::shared_ptr<const AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex = buildIndex;
  if (!hasScene(buildIndex)) {
    Log::error("scene " + std::to_string(buildIndex) + " is not in the scene list");
    op->done = true;
    return op;
  }
  if (async_) async_->done = true;
  async_ = op;
  asyncFrames_ = 0;
  return op;
}

std::shared_ptr<const AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::error("scene \"" + std::string(name) + "\" is not in the scene list");
    auto op = std::make_shared<AsyncLoad>();
    op->done = true;
    return op;
  }
  return loadSceneAsync(i);
}

float SceneManager::loadProgress() const {
  if (async_) return async_->progress;
  return pending_ >= 0 ? 0.9f : 1.0f;
}

void SceneManager::advanceAsync() {
  if (!async_ || pending_ >= 0) return;
  ++asyncFrames_;
  // With three frames the calls give 0.3, 0.6 and 0.9; the third also sets `pending_`. The last
  // tenth is added by `applyPending` once the scene is built.
  async_->progress = std::min(0.9f, 0.9f * static_cast<float>(asyncFrames_) / kAsyncLoadFrames);
  if (asyncFrames_ >= kAsyncLoadFrames) pending_ = async_->buildIndex;
}

void SceneManager::applyPending() {
  if (pending_ < 0) return;
  int index = pending_;
  // Cleared before the build, so that a load requested by the builder or a listener stays pending
  // for the next call instead of being wiped.
  pending_ = -1;
  std::shared_ptr<AsyncLoad> op;
  if (async_ && async_->buildIndex == index) op = std::move(async_);
  async_.reset();
  loadSceneNow(index);
  if (op) {
    op->progress = 1;
    op->done = true;
  }
}

bool SceneManager::loadSceneNow(int buildIndex) {
  auto it = entries_.find(buildIndex);
  if (it == entries_.end()) {
    Log::error("scene " + std::to_string(buildIndex) + " is not in the scene list");
    return false;
  }
  // The builder may register or load further scenes; keep what we need by value.
  Builder build = it->second.build;
  std::string name = it->second.name;
  engine_.notifySceneUnloading(active_);
  engine_.unloadSceneObjects();
  engine_.notifySceneObjectsUnloaded(active_);
  active_ = buildIndex;
  engine_.setCreationScene(buildIndex);
  {
    Engine::BuildScope scope(engine_);
    try {
      // An exception ends the build but not the load: the scene stays active, listeners still run
      // and the result is true.
      build(engine_);
    } catch (const std::exception& e) {
      Log::error("scene \"" + name + "\" failed to build: " + e.what());
    }
  }
  engine_.notifySceneLoaded(buildIndex);
  // Iterating over a copy lets a callback add or remove listeners. One removed during this round
  // may still be called; one added waits for the next load.
  auto listeners = listeners_;
  for (auto& [token, cb] : listeners) {
    try {
      cb(buildIndex, name);
    } catch (const std::exception& e) {
      Log::error(std::string("scene-loaded listener failed: ") + e.what());
    }
  }
  return true;
}

int SceneManager::addLoadedListener(LoadedCallback cb) {
  int token = nextToken_++;
  listeners_[token] = std::move(cb);
  return token;
}

void SceneManager::removeLoadedListener(int token) { listeners_.erase(token); }

}  // namespace engine
