#include "platform/prefs/prefs_system.h"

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

void PrefsSystem::endFrame() { store_->flush(); }

}  // namespace engine
