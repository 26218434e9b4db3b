#pragma once
// The achievements service as the game sees a phone's games service: a local user who is
// signed in, progress reports by achievement id, and a callback with the outcome.
//
// On desktop the user is always authenticated and an id is unlocked on its first report of
// 100 % or more; unlocked ids are kept in the save database (see PrefsStore) and written at
// once, with a full sync, because they never change back. Reports below 100 % are accepted
// and not kept: the game reports absolute progress each time, so there is nothing to add up.
// The callback runs before reportProgress returns, with true when the report was accepted
// (an empty id, a percentage that is not a number or a missing engine give false).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PrefsStore;

class Achievements {
 public:
  using Callback = std::function<void(bool success)>;

  Achievements() = delete;

  static bool isAuthenticated();
  // Against the current engine's store.
  static void reportProgress(std::string_view id, double percent, const Callback& done = {});
  static bool isUnlocked(std::string_view id);
  static std::vector<std::string> unlocked();

  // The same against a given store (tools, tests).
  static void reportProgress(PrefsStore& store, std::string_view id, double percent, const Callback& done = {});
};

}  // namespace engine
