#pragma once
// The browser's lasting storage for the data folder (web build only): the folder lives in memory
// and is mirrored to IndexedDB. The preference store asks for a sync after each commit that wrote
// something; the page asks for one when it is hidden. Syncs run one at a time; asking while one
// runs queues one more, so the last commit always reaches IndexedDB.
#include <string>

namespace engine::web {

// Mounts `folder` on IndexedDB, reads back what an earlier visit kept, then calls `ready` (on a
// later turn of the browser's event loop). A browser without IndexedDB (a private window of some
// browsers) still gets the folder, kept for this visit only; `ready` learns that from `lasting`.
void mountLastingFolder(const std::string& folder, void (*ready)(bool lasting));

// Asks for the folder to be written to IndexedDB.
void requestSync();

// Syncs asked for and finished so far (the page's test reads them).
int syncsStarted();
int syncsFinished();

}  // namespace engine::web
