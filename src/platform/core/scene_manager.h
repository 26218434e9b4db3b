#pragma once
// Scenes by build index. A scene is made by a builder function that creates its objects; the
// builder runs inside a build scope, so life-cycle calls start once the whole scene exists.
// Only one scene is loaded at a time; loading another unloads the current one (objects kept
// across loads survive).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

// Progress of a background load. The load runs over several frames (so a loading indicator
// can show progress) and takes effect at the end of the frame in which it completes.
struct AsyncLoad {
  int buildIndex = -1;
  float progress = 0;  // 0..1; 1 once the new scene is active
  bool done = false;
};

class SceneManager {
 public:
  using Builder = std::function<void(Engine&)>;
  using LoadedCallback = std::function<void(int buildIndex, const std::string& name)>;

  // Frames a background load takes before the switch.
  static constexpr int kAsyncLoadFrames = 3;

  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void registerScene(int buildIndex, std::string name, Builder build);
  bool hasScene(int buildIndex) const;
  int indexOf(std::string_view name) const;  // -1 when unknown
  std::string nameOf(int buildIndex) const;

  // Requests a load; it takes effect at the end of the current frame. Unknown indices are
  // refused with a logged error and false.
  bool loadScene(int buildIndex);
  bool loadScene(std::string_view name);
  std::shared_ptr<const AsyncLoad> loadSceneAsync(int buildIndex);
  std::shared_ptr<const AsyncLoad> loadSceneAsync(std::string_view name);
  // Builds the scene at once, unloading the current one (start-up and tests).
  bool loadSceneNow(int buildIndex);

  int activeBuildIndex() const { return active_; }
  std::string activeName() const { return nameOf(active_); }
  bool isLoading() const { return pending_ >= 0 || async_ != nullptr; }
  float loadProgress() const;

  // Called after each scene load, once its objects' onCreate/onEnable have run.
  int addLoadedListener(LoadedCallback cb);
  void removeLoadedListener(int token);

  // Frame hooks, called by the engine.
  void advanceAsync();    // step 5: move background loads on
  void applyPending();    // step 7: switch scenes

 private:
  struct Entry {
    std::string name;
    Builder build;
  };
  Engine& engine_;
  std::map<int, Entry> entries_;
  int active_ = -1;
  int pending_ = -1;
  std::shared_ptr<AsyncLoad> async_;
  int asyncFrames_ = 0;
  std::map<int, LoadedCallback> listeners_;
  int nextToken_ = 1;
};

}  // namespace engine
