#pragma once
// The engine's preference system: owns the current PrefsStore and writes its changes at the
// end of every frame (step 7 of the loop), after the deferred destroys and scene loads of that
// frame, so that whatever a frame changed is on disk before the next one starts.
//
// The store starts in memory; the app calls open() with the data folder before the first
// scene. Tests usually leave it in memory.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/prefs/prefs_store.h"

namespace engine {

class PrefsSystem : public EngineSystem {
 public:
  explicit PrefsSystem(Engine& engine);
  ~PrefsSystem() override;

  PrefsStore& store() { return *store_; }
  const PrefsStore& store() const { return *store_; }

  // Replaces the current store by the one in `dataDir` (values of the old one are dropped;
  // call this before anything is written). On failure the current store stays, the reason is
  // put in `error` and false is returned: the app prints it (a second game process on the
  // same folder is the usual one) and decides whether to go on without saving.
  bool open(const std::filesystem::path& dataDir, std::string* error = nullptr);
  // Puts this store in place of the current one.
  void use(std::unique_ptr<PrefsStore> store);

  void endFrame() override;
  // Last within the end of the frame.
  int order() const override { return 1000; }

 private:
  std::unique_ptr<PrefsStore> store_;
};

}  // namespace engine
