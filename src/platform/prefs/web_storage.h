#pragma once
// The browser's lasting storage for the data folder (web build only): the folder lives in memory
// and is mirrored to IndexedDB. The preference store asks for a sync after each commit that wrote
// something; the page asks for one when it is hidden. Syncs run one at a time; asking while one
// runs queues one more, so the last commit always reaches IndexedDB.
//
// A sync the browser refuses (the storage quota is full, the transaction aborted) is reported to
// the page (Module.spotonSaveFailed(kind, reason), kind "quota" or "error") and tried again every
// few seconds until one goes through, which the page hears as Module.spotonSaveRecovered(): the
// folder in memory still holds everything, so nothing is lost once there is room. A folder that
// cannot be mounted at all (site data blocked) is reported as Module.spotonStorageDenied(reason).
#include <string>

namespace engine::web {

// Mounts `folder` on IndexedDB, reads back what an earlier visit kept, then calls `ready` (on a
// later turn of the browser's event loop). A browser without IndexedDB (a private window of some
// browsers, site data blocked) still gets the folder, kept for this visit only; `ready` learns
// that from `lasting`.
void mountLastingFolder(const std::string& folder, void (*ready)(bool lasting));

// Asks for the folder to be written to IndexedDB.
void requestSync();

// Writes what is pending one last time (unless `writeFirst` is false: the save was taken from
// under this tab) and then never again, since another tab of the game owns the save now; the
// page hears Module.spotonSaveReleased() once that last write has finished.
void releaseStorage(bool writeFirst);

// Syncs asked for and finished so far, and those that failed (the page's test reads them).
int syncsStarted();
int syncsFinished();
int syncsFailed();

}  // namespace engine::web
