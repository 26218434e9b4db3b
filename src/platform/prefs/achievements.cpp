/*
 * Passes achievement reports and queries to the preference store of the running engine. Each call
 * looks the engine up afresh: without one, a report is logged and refused, and the queries answer
 * as if nothing were unlocked. The public reportProgress finds the store and hands over to the
 * overload that judges the report.
 */
#include "platform/core/engine.h"
#include "platform/prefs/achievements.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/prefs/prefs_system.h"

namespace engine {
namespace {
PrefsStore* currentStore() {
  Engine* e = Engine::currentOrNull();
  return e ? &e->system<PrefsSystem>().store() : nullptr;
}
}  // namespace

bool Achievements::isAuthenticated() { return true; }

void Achievements::reportProgress(std::string_view id, double percent, const Callback& done) {
  if (PrefsStore* store = currentStore()) {
    reportProgress(*store, id, percent, done);
    return;
  }
  Log::warning("Achievement report for " + std::string(id) + " without a running engine; dropped");
  if (done) done(false);
}

void Achievements::reportProgress(PrefsStore& store, std::string_view id, double percent, const Callback& done) {
  bool accepted = !id.empty() && !std::isnan(percent) && isAuthenticated();
  // unlockAchievement is true only for an id not yet unlocked, so repeated reports of 100 skip the
  // log line and the save.
  if (accepted && percent >= 100.0 && store.unlockAchievement(id)) {
    Log::info("Achievement unlocked: " + std::string(id));
    store.save();
  }
  if (done) done(accepted);
}

bool Achievements::isUnlocked(std::string_view id) {
  PrefsStore* store = currentStore();
  return store && store->isAchievementUnlocked(id);
}

std::vector<std::string> Achievements::unlocked() {
  PrefsStore* store = currentStore();
  return store ? store->unlockedAchievements() : std::vector<std::string>{};
}

}  // namespace engine
