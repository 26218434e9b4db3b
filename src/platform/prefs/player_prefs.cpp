/*
 * Static front for preferences: each call finds the current engine's store afresh and forwards to
 * it, so no state is kept here and results follow whichever engine is current.
 */
#include "platform/core/engine.h"
#include "platform/prefs/player_prefs.h"

#include "platform/engine.h"
#include "platform/prefs/prefs_system.h"

namespace engine {
namespace {
// Looked up per call, not cached, so no reference outlives its engine; an engine must be current
// before any preference is touched.
PrefsStore& store() { return Engine::current().system<PrefsSystem>().store(); }
}  // namespace

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) { return store().getInt(key, defaultValue); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return store().getFloat(key, defaultValue); }
// Returns an owned string, so the result doesn't depend on the lifetime of `defaultValue`.
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return store().getString(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int32_t value) { store().setInt(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { store().setFloat(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { store().setString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return store().hasKey(key); }
void PlayerPrefs::Save() { store().save(); }
// Whatever the predicate captures by reference must outlive the store's use of it.
void PlayerPrefs::BeginScratch(std::function<bool(std::string_view)> writesThrough) {
  store().beginScratch(std::move(writesThrough));
}
void PlayerPrefs::EndScratch() { store().endScratch(); }
bool PlayerPrefs::InScratch() { return store().inScratch(); }

}  // namespace engine
