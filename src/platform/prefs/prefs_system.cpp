/*
 * Holds one current preference store and replaces it as a whole: an in-memory one at construction,
 * a folder's after open(), a given one through use(). A null store is refused on each of these
 * paths, so the end-of-frame flush needs no check. Erasing passes through an in-memory store so
 * that the database is closed before its files are removed.
 */
#include "platform/prefs/prefs_system.h"

#include "platform/core/log.h"

namespace engine {

PrefsSystem::PrefsSystem(Engine& engine) : store_(PrefsStore::inMemory()) { (void)engine; }

PrefsSystem::~PrefsSystem() = default;

bool PrefsSystem::open(const std::filesystem::path& dataDir, std::string* error) {
  PrefsOpenResult opened = PrefsStore::open(dataDir);
  if (!opened) {
    if (error) *error = opened.error;
    return false;
  }
  store_ = std::move(opened.store);
  return true;
}

void PrefsSystem::use(std::unique_ptr<PrefsStore> store) {
  if (store) store_ = std::move(store);
}

bool PrefsSystem::eraseSave(std::string* error) {
  namespace fs = std::filesystem;
  const bool onDisk = !store_->inMemoryOnly();
  // Copied rather than referenced: databasePath() refers into the store, which is destroyed by the
  // swap below.
  const fs::path db = store_->databasePath();
  store_->discardPending();
  // Closes the database and releases the folder's lock before its files go.
  store_ = PrefsStore::inMemory();
  std::string why;
  auto removeFile = [&why](const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    // The first failure is the one reported; a file already gone is no error to fs::remove.
    if (ec && why.empty()) why = "could not delete " + p.string() + ": " + ec.message();
  };
  if (onDisk) {
    const fs::path dir = db.parent_path();
    const std::string name = db.filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string f = entry.path().filename().string();
      if (f.rfind(name, 0) == 0) removeFile(entry.path());  // prefs.db, -wal, -shm, -journal, .corrupt-*
    }
  }
  const std::string logPath = Log::filePath();
  if (!logPath.empty()) {
    Log::openFile("");
    removeFile(logPath);
    Log::openFile(logPath);
  }
  if (onDisk) {
    PrefsOpenResult fresh = PrefsStore::open(db.parent_path());
    if (fresh) {
      store_ = std::move(fresh.store);
    } else if (why.empty()) {
      why = fresh.error;
    }
  }
  if (!why.empty()) {
    Log::error("deleting the save: " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

// The result can be ignored because failed changes stay pending and the next frame tries again.
void PrefsSystem::endFrame() { store_->flush(); }

}  // namespace engine
