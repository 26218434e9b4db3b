// The game's service worker: after the first visit the page and the game's files come from
// this build's own cache, so the game opens and plays without a network. The build writes its
// version and file list below (scripts/web-package.sh), so a new build is a new worker: the
// browser installs it beside the running one (its files fetched into a cache of its own), and
// the page hands over to it when the player is next back in the menu, never in a level.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "spoton-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Asked of the server again (what the page has just downloaded comes back as "not changed"
    // from a server that tags its files, and is not sent twice), then checked against this
    // worker's version: a server that changed build half way gives a mixed set, which is not kept.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })));
    const listed = await (await cache.match("files.json")).json();
    if (listed.version !== VERSION) {
      await caches.delete(CACHE);
      throw new Error(`the server sent build ${listed.version} while installing ${VERSION}`);
    }
    // The very first worker takes over at once; a later one waits for the page to hand over.
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith("spoton-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page asks the waiting worker to take over (the player is in the menu).
self.addEventListener("message", (event) => {
  if (event.data && event.data.type === "take-over") self.skipWaiting();
  if (event.data && event.data.type === "version" && event.ports[0]) event.ports[0].postMessage(VERSION);
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page under any query (?rewarded=3 and the like) is the cached page.
    const hit = request.mode === "navigate" ? await cache.match("./") : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
