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

  // Deletes the player's save: the store's database with its journal files and any damaged
  // copies moved aside earlier (achievements live in the same database), and the log file,
  // which is started anew. Unwritten changes are dropped. A fresh, empty store takes the old
  // one's place: on the same folder when the old one had a file, else in memory. Returns
  // false with the reason in `error` when a file could not be removed or the fresh store could
  // not be opened; the game then goes on with an empty store in memory, so nothing of the old
  // save is read back either way.
  bool eraseSave(std::string* error = nullptr);

  void endFrame() override;
  // Last within the end of the frame.
  int order() const override { return 1000; }

 private:
  std::unique_ptr<PrefsStore> store_;
};

}  // namespace engine
