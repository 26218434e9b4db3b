/*
 * Mirrors a folder held in memory to IndexedDB through Emscripten's IDBFS, compiled only for
 * Emscripten builds. The C++ side starts JavaScript that finishes later and reports back through
 * the two exported C functions, so the flags below carry the state from one callback to the next.
 * mountLastingFolder has to finish first: until it reports a lasting folder, sync requests are
 * ignored. After that, each finished sync decides what follows: a queued sync, a delayed retry,
 * the release, or nothing.
 */
#ifdef __EMSCRIPTEN__
#include "platform/prefs/web_storage.h"

#include <emscripten.h>

#include "platform/core/log.h"

namespace {

// Stays null until mountLastingFolder stores the callback.
void (*gReady)(bool) = nullptr;
int gStarted = 0;
int gFinished = 0;
int gFailed = 0;
bool gRunning = false;
// A flag and not a count: five requests during one running sync lead to one more sync, which
// covers them all.
bool gAgain = false;
bool gLasting = false;
bool gFailing = false;    // the last sync failed; one more is tried every few seconds
bool gReleasing = false;  // one last sync, then none
bool gReleased = false;

constexpr int kRetryMilliseconds = 4000;

void startSync();

// The timer cannot be cancelled, so the state is checked when it fires: by then another sync may
// have succeeded, or be running and due to report its own result.
void retry(void*) {
  if (gFailing && !gRunning && !gReleased) startSync();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void spoton_web_storage_mounted(int lasting, const char* error) {
  gLasting = lasting != 0;
  // Set before the callback runs, so that it can already ask for a sync.
  if (!gLasting) {
    engine::Log::warning(std::string("saves are kept for this visit only: ") + error);
    EM_ASM({ if (Module.spotonStorageDenied) Module.spotonStorageDenied(UTF8ToString($0)); }, error);
  }
  if (gReady) gReady(gLasting);
}

EMSCRIPTEN_KEEPALIVE void spoton_web_storage_synced(const char* kind, const char* error) {
  gRunning = false;
  ++gFinished;
  // startSync passes an empty text when syncfs gave no error.
  const bool failed = error && *error;
  if (failed) {
    ++gFailed;
    engine::Log::error(std::string("saving to the browser's storage failed: ") + error);
    // The page hears only the first failure of a streak: three failures and then a success give
    // one failed call and one recovered call, while gFailed grows by three.
    if (!gFailing) EM_ASM({ if (Module.spotonSaveFailed) Module.spotonSaveFailed(UTF8ToString($0), UTF8ToString($1)); }, kind, error);
    gFailing = true;
    // The folder in memory keeps everything: try again until the browser takes it.
    if (!gReleasing) emscripten_async_call(retry, nullptr, kRetryMilliseconds);
  } else if (gFailing) {
    gFailing = false;
    engine::Log::info("saving to the browser's storage works again");
    EM_ASM({ if (Module.spotonSaveRecovered) Module.spotonSaveRecovered(); });
  }
  // With gAgain set, the sync that just ended may have begun before the latest changes, so the
  // queued one has to run before the release.
  if (gReleasing && !gAgain) {
    gReleasing = false;
    gReleased = true;
    EM_ASM({ if (Module.spotonSaveReleased) Module.spotonSaveReleased(); });
    return;
  }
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
  EM_ASM({
    FS.syncfs(false, function(err) {
      var text = err ? String((err.name ? err.name + ": " : "") + (err.message || err)) : "";
      var kind = err && (err.name === "QuotaExceededError" || /quota/i.test(text)) ? "quota" : "error";
      // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte.
      var n = lengthBytesUTF8(text) + 1, k = lengthBytesUTF8(kind) + 1;
      var p = _malloc(n), q = _malloc(k);
      stringToUTF8(text, p, n);
      stringToUTF8(kind, q, k);
      _spoton_web_storage_synced(q, p);
      _free(p);
      _free(q);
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
        function reason(err) { return String((err && err.name ? err.name + ": " : "") + ((err && err.message) || err)); }
        // IDBFS waits for a transaction's "error" but never hears its "abort": a write the browser
        // aborts (the quota is full) would leave the sync unfinished and every later one queued
        // behind it. Each write's transaction reports its abort here, once.
        if (!IDBFS.spotonAbortAware) {
          // Keeps a second mount from wrapping the wrapper.
          IDBFS.spotonAbortAware = true;
          var reconcile = IDBFS.reconcile;
          IDBFS.reconcile = function(src, dst, callback) {
            // The database is on the remote side, which is the source when reading back and the
            // destination when saving.
            var db = src.type === "remote" ? src.db : dst.db;
            var answered = false;
            // One failure can arrive through several events and reconcile's own callback; only the
            // first is passed on.
            function once(err) {
              if (answered) return;
              answered = true;
              callback(err);
            }
            var open = db.transaction;
            db.transaction = function() {
              var t = open.apply(db, arguments);
              t.addEventListener("abort", function() { once(t.error || new Error("the browser aborted the write")); });
              // A request's error bubbles up before the transaction's own error is set, so the
              // request's error is the second choice.
              t.addEventListener("error", function(e) { once(t.error || (e.target && e.target.error) || new Error("the write failed")); });
              return t;
            };
            try {
              reconcile(src, dst, once);
            } finally {
              db.transaction = open;
            }
          };
        }
        try {
          FS.mkdirTree(dir);
        } catch (e) {
        }
        if (typeof indexedDB === "undefined" || !indexedDB) {
          // Deferred so that the callback never runs inside mountLastingFolder.
          setTimeout(function() { done(false, "this browser has no IndexedDB"); }, 0);
          return;
        }
        try {
          FS.mount(IDBFS, {}, dir);
        } catch (e) {
          setTimeout(function() { done(false, reason(e)); }, 0);
          return;
        }
        FS.syncfs(true, function(err) { done(!err, err ? reason(err) : ""); });
      },
      folder.c_str());
}

void requestSync() {
  // Saving before the earlier contents are read back would mirror a still empty folder over them.
  if (!gLasting || gReleased) return;
  if (gRunning) {
    gAgain = true;
    return;
  }
  startSync();
}

void releaseStorage(bool writeFirst) {
  if (gReleased || gReleasing) return;
  if (!gLasting || !writeFirst) {
    gReleased = true;
    EM_ASM({ if (Module.spotonSaveReleased) Module.spotonSaveReleased(); });
    return;
  }
  gReleasing = true;
  if (gRunning) {
    gAgain = true;
    return;
  }
  startSync();
}

// Started minus finished is 1 while a sync runs and 0 otherwise; failed ones count as finished
// too.
int syncsStarted() { return gStarted; }
int syncsFinished() { return gFinished; }
int syncsFailed() { return gFailed; }

}  // namespace engine::web
#endif
