/*
 * Mirrors an in-memory folder to IndexedDB through Emscripten's IDBFS. Mounting reads the stored
 * files back and reports through spoton_web_storage_mounted, which decides whether later sync
 * requests do anything. Each sync is asynchronous: startSync launches it and
 * spoton_web_storage_synced ends it, starting another if one was requested meanwhile.
 */
#ifdef __EMSCRIPTEN__
#include "platform/prefs/web_storage.h"

#include <emscripten.h>

#include "platform/core/log.h"

namespace {

void (*gReady)(bool) = nullptr;
int gStarted = 0;
int gFinished = 0;
bool gRunning = false;
bool gAgain = false;
bool gLasting = false;

void startSync();

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void spoton_web_storage_mounted(int lasting, const char* error) {
  gLasting = lasting != 0;
  if (!gLasting) engine::Log::warning(std::string("saves are kept for this visit only: ") + error);
  if (gReady) gReady(gLasting);
}

EMSCRIPTEN_KEEPALIVE void spoton_web_storage_synced(const char* error) {
  // Cleared before the check of gAgain, since startSync sets it again for the follow-up run.
  gRunning = false;
  ++gFinished;
  if (error && *error) engine::Log::error(std::string("saving to the browser's storage failed: ") + error);
  if (gAgain) {
    gAgain = false;
    startSync();
  }
}

}  // extern "C"

namespace {

void startSync() {
  gRunning = true;
  ++gStarted;
  // The false argument copies memory to IndexedDB; the mount passes true to copy the other way.
  EM_ASM({
    FS.syncfs(false, function(err) {
      // The text lives on the heap only for the length of the call, with one extra byte for the
      // terminator.
      var text = err ? String(err.message || err) : "";
      var n = lengthBytesUTF8(text) + 1;
      var p = _malloc(n);
      stringToUTF8(text, p, n);
      _spoton_web_storage_synced(p);
      _free(p);
    });
  });
}

}  // namespace

namespace engine::web {

void mountLastingFolder(const std::string& folder, void (*ready)(bool lasting)) {
  gReady = ready;
  EM_ASM(
      {
        var dir = UTF8ToString($0);
        function done(ok, text) {
          var n = lengthBytesUTF8(text) + 1;
          var p = _malloc(n);
          stringToUTF8(text, p, n);
          _spoton_web_storage_mounted(ok ? 1 : 0, p);
          _free(p);
        }
        try {
          FS.mkdirTree(dir);
        } catch (e) {
        }
        if (typeof indexedDB === "undefined") {
          // Deferred so that ready never runs before mountLastingFolder has returned.
          setTimeout(function() { done(false, "this browser has no IndexedDB"); }, 0);
          return;
        }
        try {
          FS.mount(IDBFS, {}, dir);
        } catch (e) {
          setTimeout(function() { done(false, String(e)); }, 0);
          return;
        }
        FS.syncfs(true, function(err) { done(!err, err ? String(err.message || err) : ""); });
      },
      folder.c_str());
}

void requestSync() {
  if (!gLasting) return;
  if (gRunning) {
    // A flag, not a counter: three requests during one sync lead to a single further sync, which
    // picks up all their changes.
    gAgain = true;
    return;
  }
  startSync();
}

int syncsStarted() { return gStarted; }
int syncsFinished() { return gFinished; }

}  // namespace engine::web
#endif
