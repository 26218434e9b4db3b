// The web build in a real browser: Debian's Chromium, headless, driven through playwright-core.
//
//   node browser_test.mjs URL SHOTS_DIR [--browser PATH] [--quality N]
//
// Plays the page as a phone's player does, by touch events alone: the menu (checked on its
// screenshot), the sound (asleep until the first touch, awake after it), career level 1 driven
// into its bay with one finger on the steering wheel and another on the pedals, free driving
// and the store's rewarded videos watched to their end, the privacy page, leaving the game and
// coming back. Then what can go wrong around the save and the download: two tabs, a reload
// 50 ms after a write, a killed browser, storage denied, a full quota, a missing or stalled
// file. Any uncaught error on a page fails the run. Prints figures (page load to first menu
// frame, frames per second in the level) and "N passed, N failed".
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import { spawn } from "node:child_process";
import path from "node:path";

const url = process.argv[2];
const shots = process.argv[3];
const option = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
const browserPath = option("--browser") || "/usr/bin/chromium";
const quality = option("--quality");
// --only a,b: just those parts (by the start of their names), for working on one of them.
// --smoke: the short run for CI (the parts below that matter most, in under 3 minutes on two cores).
const smokeParts = ["the installed app", "the store", "the privacy page", "career level 1", "leaving", "two tabs", "reload after a write",
                    "full quota", "missing files", "storage denied"];
const only = option("--only")?.split(",") ?? (process.argv.includes("--smoke") ? smokeParts : undefined);
// --app-build DIR --app-next DIR: the built page and a copy of it made into a newer build, for the
// installed app's part (offline after one visit, a new build taken up in the menu).
const appBuild = option("--app-build");
const appNext = option("--app-next");
// --rewarded N: rewarded videos of N seconds (the page's ?rewarded=N); the default is the game's own.
const rewarded = option("--rewarded");
const pageUrl = (extra = {}) => {
  const u = new URL(url);
  if (rewarded) u.searchParams.set("rewarded", rewarded);
  for (const [k, v] of Object.entries(extra)) u.searchParams.set(k, v);
  return u.toString();
};
fs.mkdirSync(shots, { recursive: true });
// Chromium's own background traffic is refused by a closed network, many requests at a time.
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                     // Headless Chromium lets any page sound at once; a phone's browser (and a desktop one)
                     // waits for the page's first touch, click or key: the policy the test plays under.
                     "--autoplay-policy=document-user-activation-required"];

let passed = 0;
let failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? " (" + detail + ")" : ""}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs fn(arg) in the page without the user gesture Playwright's own evaluate lends it (which
// would let the page start its sound, or anything else gated on a touch, with no touch at all).
const sessions = new WeakMap();
async function session(page) {
  let s = sessions.get(page);
  if (!s) { s = await page.context().newCDPSession(page); sessions.set(page, s); }
  return s;
}
async function look(page, fn, arg) {
  const r = await (await session(page)).send("Runtime.evaluate", { expression: `(${fn})(${JSON.stringify(arg ?? null)})`, awaitPromise: true,
                                                     returnByValue: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
  return r.result.value;
}

async function waitFor(page, fn, arg, timeoutMs, what) {
  const start = Date.now();
  for (;;) {
    const value = await look(page, fn, arg).catch(() => undefined);
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const query = (page, request) => look(page, (r) => window.spotonQuery(r), request);

// The widget's centre in page pixels: the canvas fills the window and the game fits its
// 1280 x 720 canvas into it (the same letterbox as canvasViewport).
async function widgetCentre(page, widgetPath) {
  const answer = await query(page, { cmd: "rect", target: { path: widgetPath } });
  if (!answer.ok) throw new Error(`no widget ${widgetPath}: ${answer.error}`);
  const size = await look(page, () => [window.innerWidth, window.innerHeight]);
  const scale = Math.min(size[0] / 1280, size[1] / 720);
  const ox = (size[0] - 1280 * scale) / 2;
  const oy = (size[1] - 720 * scale) / 2;
  const [x, y, w, h] = answer.rect;
  return { x: ox + (x + w / 2) * scale, y: oy + (y + h / 2) * scale, rect: [ox + x * scale, oy + y * scale, w * scale, h * scale] };
}

// Waits for the page to draw n more frames: the game steps once a frame, so inputs set before
// are held for at least n steps however slowly the browser draws.
const nextFrames = (page, n) => look(page, (count) => new Promise((done) => {
  let k = 0;
  const next = () => (++k >= count ? done(true) : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), n);

async function active(page, objectPath) {
  const answer = await query(page, { cmd: "object", target: { path: objectPath }, include_inactive: true });
  return answer.ok && answer.active;
}

// Touches: real touch events through the browser's input pipeline (as a phone sends them). Each
// event lists every finger still on the glass, as a phone's do.
const fingers = new Map();
const points = () => [...fingers].map(([id, p]) => ({ x: p.x, y: p.y, id }));
async function touchDown(page, p, id = 1) {
  fingers.set(id, { x: p.x, y: p.y });
  await (await session(page)).send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points() });
}
async function touchMove(page, p, id = 1) {
  fingers.set(id, { x: p.x, y: p.y });
  await (await session(page)).send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points() });
}
// A finger lifted while another stays: Chromium's touch emulation lifts a finger left out of a
// move only once a later event comes, so every finger is lifted and the others put back at once.
async function touchUp(page, id = 1) {
  fingers.delete(id);
  const s = await session(page);
  await s.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  if (fingers.size) await s.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points() });
}
// The game shows the desktop host's interstitial adverts now and then (on opening a page, on
// entering a level): one in the way is waited out and closed, as a player does.
async function clearAdvert(page) {
  const up = (await query(page, { cmd: "object", target: { path: "DesktopHost/Advert" }, include_inactive: true }).catch(() => ({}))).active;
  if (!up) return false;
  await waitFor(page, () => { const a = window.spotonQuery({ cmd: "object", target: { path: "DesktopHost/Advert/Close" } });
                              return a.ok && a.active && a.interactable; }, null, 40000, "an advert's close button");
  await tapAt(page, "DesktopHost/Advert/Close");
  await sleep(400);
  return true;
}
async function tap(page, widgetPath) {
  if (!widgetPath.startsWith("DesktopHost/")) await clearAdvert(page);
  await tapAt(page, widgetPath);
}
async function tapAt(page, widgetPath) {
  const p = await widgetCentre(page, widgetPath);
  await touchDown(page, p);
  await sleep(80);
  await touchUp(page);
  await sleep(150);
}

// Looks at a screenshot inside the browser (a 2D canvas decodes it): how much of it is not the
// background, how many colours, whether a text box holds glyph pixels (strong contrast
// against the box's own colour), and how much of a box is asphalt (dark but lit, nearly grey).
async function pictureStats(page, png, textRect, roadRect) {
  return look(page, 
    async ({ b64, rect, road }) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext("2d");
      g.drawImage(bitmap, 0, 0);
      const all = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const colours = new Set();
      let lit = 0;
      for (let i = 0; i < all.length; i += 4 * 7) {
        colours.add((all[i] >> 3) * 1024 + (all[i + 1] >> 3) * 32 + (all[i + 2] >> 3));
        if (all[i] + all[i + 1] + all[i + 2] > 30) lit++;
      }
      const out = { colours: colours.size, litShare: lit / (all.length / (4 * 7)) };
      if (rect) {
        const [x, y, w, h] = rect.map(Math.round);
        const box = g.getImageData(x, y, Math.max(w, 1), Math.max(h, 1)).data;
        const lum = [];
        for (let i = 0; i < box.length; i += 4) lum.push(0.3 * box[i] + 0.59 * box[i + 1] + 0.11 * box[i + 2]);
        const sorted = [...lum].sort((a, b) => a - b);
        const median = sorted[Math.floor(sorted.length / 2)];
        out.textShare = lum.filter((l) => Math.abs(l - median) > 60).length / lum.length;
      }
      if (road) {
        const [x, y, w, h] = road.map(Math.round);
        const box = g.getImageData(x, y, Math.max(w, 1), Math.max(h, 1)).data;
        let grey = 0;
        for (let i = 0; i < box.length; i += 4) {
          const [r, gr, b] = [box[i], box[i + 1], box[i + 2]];
          if (Math.max(r, gr, b) - Math.min(r, gr, b) < 24 && r + gr + b > 40 && r + gr + b < 330) grey++;
        }
        out.roadShare = grey / (box.length / 4);
      }
      return out;
    },
    { b64: png.toString("base64"), rect: textRect, road: roadRect }
  );
}

async function prefInt(page, key) {
  const answer = await query(page, { cmd: "prefs" });
  return answer.ok && answer.prefs[key] ? answer.prefs[key].value : undefined;
}

// A loopback service with the answers the limits are about: fine, an HTTP error, a body over the
// cap (counted as it arrives, or declared up front), no answer at all, and an answer that never ends.
// Requests that reached the redirect's target: none may (the web build follows no redirect).
const hops = [];

function startService() {
  const server = http.createServer((req, res) => {
    const cors = { "Access-Control-Allow-Origin": "*" };
    if (req.url === "/hello") { res.writeHead(200, { ...cors, "Content-Type": "text/plain" }); res.end("hello from the service"); }
    else if (req.url === "/moved") { res.writeHead(302, { ...cors, Location: "/hop?id=10042&key=s3cr3t" }); res.end(); }
    else if (req.url.startsWith("/hop")) { hops.push(req.url); res.writeHead(200, { ...cors, "Content-Type": "text/plain" }); res.end("hop"); }
    else if (req.url === "/missing") { res.writeHead(404, cors); res.end("nothing here"); }
    else if (req.url === "/big") {
      res.writeHead(200, { ...cors, "Content-Type": "application/octet-stream" });
      const chunk = Buffer.alloc(64 * 1024, 120);
      let sent = 0;
      const more = () => { while (sent < 2 * 1024 * 1024) { sent += chunk.length; if (!res.write(chunk)) return res.once("drain", more); } res.end(); };
      more();
    } else if (req.url === "/declared") {
      res.writeHead(200, { ...cors, "Content-Length": String(2 * 1024 * 1024) });
      res.write("x");  // and no more
    } else if (req.url === "/stall") { /* never answers */ }
    else if (req.url === "/drip") {
      res.writeHead(200, { ...cors, "Content-Type": "text/plain" });
      const timer = setInterval(() => res.write("."), 100);
      res.on("close", () => clearInterval(timer));
    } else { res.writeHead(400, cors); res.end(); }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function checkWebRequests(page) {
  const server = await startService();
  const base = `http://127.0.0.1:${server.address().port}`;
  const get = (url, connect = 5, total = 15, cap = 1024 * 1024) => look(page, async ({ url, connect, total, cap }) => {
    const id = Module.ccall("spoton_web_probe", "number", ["string", "number", "number", "number"], [url, connect, total, cap]);
    for (;;) {
      const answer = Module.ccall("spoton_web_probe_result", "string", ["number"], [id]);
      if (answer) return JSON.parse(answer);
      await new Promise((r) => setTimeout(r, 20));
    }
  }, { url, connect, total, cap });
  try {
    const ok = await get(`${base}/hello`);
    check(ok.status === 200 && ok.body === "hello from the service" && ok.error === "", "a web request gets its answer", JSON.stringify(ok));
    const moved = await get(`${base}/moved`);
    check(moved.body === "" && /answered with a redirect, which the web build does not follow/.test(moved.error),
          "a redirect is not followed", moved.error);
    check(hops.length === 0, "nothing reaches the redirect's target (its query would carry the id and key)", hops.join(", "));
    const missing = await get(`${base}/missing`);
    check(missing.status === 404 && missing.error === "HTTP status 404" && missing.body === "nothing here",
          "an HTTP error keeps its status and body", JSON.stringify(missing));
    const big = await get(`${base}/big`);
    check(big.error === "response body too large (more than 1048576 bytes)" && big.length === 0,
          "a body over the size cap ends the request", big.error);
    const declared = await get(`${base}/declared`);
    check(declared.error === "response body too large (more than 1048576 bytes)", "a declared length over the cap is refused", declared.error);
    const t0 = Date.now();
    const stall = await get(`${base}/stall`, 0.5, 15);
    const stallMs = Date.now() - t0;
    check(/timed out after 500 milliseconds/.test(stall.error) && stallMs < 3000, "no answer ends at the connect time-out",
          `${stall.error}, ${stallMs} ms`);
    const t1 = Date.now();
    const drip = await get(`${base}/drip`, 5, 1);
    const dripMs = Date.now() - t1;
    check(/timed out after 1000 milliseconds/.test(drip.error) && dripMs < 4000, "an answer that never ends stops at the total time-out",
          `${drip.error}, ${dripMs} ms`);
    const unconfigured = await get("https:///getIp");
    check(/no host/.test(unconfigured.error), "an unconfigured service fails at once", unconfigured.error);
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

// A server of the built page that can be switched to another build, or down (every request
// dropped, as with no network), for the installed app's part.
function startBuildServer() {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png" };
  let dir = null;
  const sent = {};  // file name -> bodies sent (a 304 sends none)
  const server = http.createServer((req, res) => {
    if (!dir) { req.socket.destroy(); return; }
    let name = decodeURIComponent(new URL(req.url, "http://here").pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
    // Tagged as serve-web.sh tags its files.
    const st = fs.statSync(file);
    const etag = `"${st.mtimeMs.toString(16)}-${st.size.toString(16)}"`;
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache", ETag: etag };
    if ((req.headers["if-none-match"] || "").split(",").map((t) => t.trim()).includes(etag)) { res.writeHead(304, headers); res.end(); return; }
    sent[path.basename(file)] = (sent[path.basename(file)] || 0) + 1;
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    use: (d) => { dir = d && path.resolve(d); },
    close: () => { server.closeAllConnections(); server.close(); },
  })));
}

// The page as a player leaves it for a moment: really hidden where the browser can be made to
// hide it (another tab in front), else told so as a browser tells it.
async function hidePage(page) {
  const other = await page.context().newPage();
  await other.bringToFront();
  await sleep(300);
  const real = await look(page, () => document.visibilityState === "hidden").catch(() => false);
  if (!real) {
    await look(page, () => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
  }
  return {
    real,
    back: async () => {
      await other.close();
      await page.bringToFront();
      if (!real) {
        await look(page, () => {
          delete document.visibilityState;
          delete document.hidden;
          document.dispatchEvent(new Event("visibilitychange"));
        });
      }
      await sleep(300);
    },
  };
}

// ---- helpers for whole pages ----------------------------------------------------------------
const pageErrors = [];
function watch(page, label, logs) {
  page.on("console", (m) => logs.push(`[${label}] ${m.text()}`));
  page.on("pageerror", (e) => { pageErrors.push(`[${label}] ${e.message}`); logs.push(`[${label}] page error: ${e.message}`); });
}
const pageState = (page) => look(page, () => window.spotonPage && window.spotonPage.state).catch(() => undefined);
async function waitForGame(page, what, timeoutMs = 60000) {
  await waitFor(page, () => window.spotonTimes && window.spotonTimes.firstFrame, null, timeoutMs, what);
}
const synced = (page) => waitFor(page, () => { const s = window.spotonSyncState(); return s.finished >= s.started && s.started > 0; },
                                 null, 10000, "the save to reach IndexedDB");
// Closes the first-run prompt with a tap, if it is up.
async function closePrompt(page) {
  const splash = "Canvas/StartPrompt/Splash/Card/Nothanks";
  const up = await waitFor(page, (p) => { const a = window.spotonQuery({ cmd: "object", target: { path: p } }); return a.ok && a.active; },
                           splash, 8000, "the start prompt").catch(() => false);
  if (!up) return;
  await sleep(600);
  await tap(page, splash);
  await waitFor(page, () => !window.spotonQuery({ cmd: "object", target: { path: "Canvas/StartPrompt/Splash" }, include_inactive: true }).active,
                null, 5000, "the start prompt to close").catch(() => {});
  await sleep(500);
}
async function waitActive(page, objectPath, timeoutMs, what) {
  const start = Date.now();
  for (;;) {
    const a = await query(page, { cmd: "object", target: { path: objectPath }, include_inactive: true }).catch(() => ({}));
    if (a.ok && a.active) return true;
    if (!objectPath.startsWith("DesktopHost/") && (await clearAdvert(page))) continue;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what || objectPath}`);
    await sleep(50);
  }
}
// A rewarded advert of the desktop host, watched to its end and closed with its reward.
async function watchAdvert(page) {
  await waitActive(page, "DesktopHost/Advert", 8000, "the rewarded advert");
  const t0 = Date.now();
  await waitFor(page, () => { const a = window.spotonQuery({ cmd: "object", target: { path: "DesktopHost/Advert/Close" } });
                              return a.ok && a.active && a.interactable; }, null, 40000, "the advert's end");
  await sleep(300);
  await tapAt(page, "DesktopHost/Advert/Close");
  return Date.now() - t0;
}
// What the sound is doing, read without the user gesture a scripted evaluate would lend the page.
async function soundState(page) {
  const r = await (await session(page)).send("Runtime.evaluate", { expression: "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'",
                                                     userGesture: false, returnByValue: true });
  return r.result.value;
}

async function main() {
  const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: browserArgs });
  // Service workers are the installed app's part's own; elsewhere every download reaches the
  // network (and the routes of the loading checks).
  const contextOptions = { viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1, serviceWorkers: "block" };
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const logs = [];
  watch(page, "main", logs);
  const figures = { seconds: {} };
  const section = async (what, fn) => {
    if (only && what !== "the menu" && !only.some((o) => what.startsWith(o))) return;
    const t0 = Date.now();
    try { await fn(); } catch (e) {
      check(false, what, e.message);
      await page.screenshot({ path: path.join(shots, `failure-${what.replace(/\W+/g, "-")}.png`) }).catch(() => {});
    }
    figures.seconds[what] = Math.round((Date.now() - t0) / 1000);
  };

  await section("the menu", async () => {
    await page.goto(pageUrl(), { waitUntil: "load" });
    const titleShown = await look(page, () => !document.getElementById("card").hidden && document.querySelector("#card h1").textContent);
    check(titleShown === "精准泊车", "the title card shows while the game loads", String(titleShown));
    await waitForGame(page, "the first frame");
    figures.firstMenuFrameMs = Math.round(await look(page, () => window.spotonTimes.firstFrame));
    figures.transferKB = await look(page, () => Math.round(performance.getEntriesByType("resource")
      .filter((e) => /spoton\.(wasm|data|js)$/.test(e.name))
      .reduce((sum, e) => sum + (e.encodedBodySize || e.transferSize || 0), 0) / 1024));
    const splash = "Canvas/StartPrompt/Splash/Card/Nothanks";
    await waitActive(page, splash, 20000, "the start prompt");
    await sleep(1500);  // the menu's opening tweens
    const menuShot = await page.screenshot({ path: path.join(shots, "menu.png") });
    const menu = await pictureStats(page, menuShot, null);
    check(menu.litShare > 0.3 && menu.colours > 40, "the menu screenshot is not blank",
          `${Math.round(menu.litShare * 100)}% lit, ${menu.colours} colours`);
    // Sound: asleep until the player touches the page, awake after the first touch.
    const before = await soundState(page);
    await sleep(500);
    const stillBefore = await soundState(page);
    check(before === "suspended" && stillBefore === "suspended", "the sound waits for the first touch", `${before}, ${stillBefore}`);
    await tap(page, splash);
    let after = "none";
    for (let i = 0; i < 30 && after !== "running"; i++) { await sleep(100); after = await soundState(page); }
    check(after === "running", "the sound runs after the first touch", `${before} -> ${after}`);
    await waitFor(page, () => !window.spotonQuery({ cmd: "object", target: { path: "Canvas/StartPrompt/Splash" }, include_inactive: true }).active,
                  null, 5000, "the start prompt to close").catch(() => {});
    await sleep(800);
    const startText = await widgetCentre(page, "Canvas/Home/Buttons/Start/Text");
    const homeShot = await page.screenshot({ path: path.join(shots, "menu-home.png") });
    const home = await pictureStats(page, homeShot, startText.rect);
    const startLabel = (await query(page, { cmd: "object", target: { path: "Canvas/Home/Buttons/Start/Text" } })).text;
    check(startLabel === "开始", "the menu speaks Chinese", startLabel);
    check(home.textShare > 0.01, "the start button shows its text's pixels", `${(home.textShare * 100).toFixed(1)}% glyph pixels`);
  });

  if (quality) {
    await section("graphics quality", async () => {
      await tap(page, "Canvas/Home/Buttons/Settings");
      await sleep(800);
      await tap(page, { 2: "Canvas/Settings/Card/Good", 3: "Canvas/Settings/Card/Best", 5: "Canvas/Settings/Card/Fantastic" }[quality]);
      await sleep(300);
      await tap(page, "Canvas/Settings/Card/Back");
      await sleep(800);
      check(true, `graphics quality ${quality} chosen in the settings`);
    });
  }

  // ---- the installed app: manifest, offline, safe areas, pausing, vibration, a new build ---------
  await section("the installed app", async () => {
    if (!appBuild || !appNext) throw new Error("needs --app-build and --app-next");
    const server = await startBuildServer();
    server.use(appBuild);
    const phone = { ...contextOptions, viewport: { width: 844, height: 390 }, serviceWorkers: "allow" };
    const ctx = await browser.newContext(phone);
    // What the page asks the phone to shake, kept (a desktop browser has no motor to feel).
    await ctx.addInitScript(() => {
      window.spotonVibrations = [];
      navigator.vibrate = function (pattern) { window.spotonVibrations.push(pattern); return true; };
    });
    const app = await ctx.newPage();
    watch(app, "app", logs);
    try {
      const address = `${server.url}?rewarded=3`;
      await app.goto(address, { waitUntil: "load" });
      await waitForGame(app, "the game on its first visit");
      const cdp = await session(app);
      const { data, errors } = await cdp.send("Page.getAppManifest");
      const manifest = JSON.parse(data || "{}");
      check(manifest.name === "精准泊车" && manifest.display === "fullscreen" && manifest.orientation === "landscape" &&
            /^#[0-9a-f]{6}$/i.test(manifest.theme_color) && errors.length === 0,
            "the page names its app manifest: 精准泊车, fullscreen, landscape, a theme colour",
            JSON.stringify({ name: manifest.name, display: manifest.display, orientation: manifest.orientation, theme: manifest.theme_color, errors }));
      const icons = await look(app, (list) => Promise.all(list.map(async (icon) => {
        const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
        return [icon.sizes, `${bitmap.width}x${bitmap.height}`];
      })), manifest.icons || []);
      check(icons.length >= 2 && icons.every(([want, got]) => want === got), "its icons are pictures of the sizes it names", JSON.stringify(icons));
      await waitFor(app, () => window.spotonPage.offline === "ready", null, 60000, "the service worker");
      const kept = await look(app, async () => {
        const names = await caches.keys();
        const cache = await caches.open(names.find((n) => n.startsWith("spoton-")));
        return (await cache.keys()).map((r) => new URL(r.url).pathname);
      });
      check(["/", "/spoton.wasm", "/spoton.data", "/spoton.js"].every((f) => kept.includes(f)), "the first visit keeps the game's files", kept.join(" "));
      check(server.sent["spoton.wasm"] === 1 && server.sent["spoton.data"] === 1, "and downloads them once (the worker takes the page's copies)",
            JSON.stringify(server.sent));
      // (The test's fresh profile is a private window, which is never offered to install.)
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      const blocking = installabilityErrors.filter((e) => e.errorId !== "in-incognito");
      check(blocking.length === 0, "the browser finds the game installable", JSON.stringify(installabilityErrors));
      await waitFor(app, () => window.spotonPage.installable, null, 5000, "the install prompt").catch(() => {});
      await closePrompt(app);
      await sleep(300);
      await app.screenshot({ path: path.join(shots, "install-prompt.png") });

      // No network at all: the server drops every request and the browser is offline.
      server.use(null);
      await ctx.setOffline(true);
      const reloaded = await app.reload({ waitUntil: "load" }).then(() => true, (e) => e.message.split("\n")[0]);
      if (!check(reloaded === true, "the page opens with no network after one visit", String(reloaded))) throw new Error("offline");
      await waitForGame(app, "the game offline");
      await closePrompt(app);
      await sleep(800);
      const offlineShot = await app.screenshot({ path: path.join(shots, "offline-start.png") });
      const offline = await pictureStats(app, offlineShot, null);
      check(offline.litShare > 0.3, "the game opens offline after one visit", `${Math.round(offline.litShare * 100)}% lit`);
      await look(app, () => { window.spotonSameVisit = true; });

      await tap(app, "Canvas/Home/Buttons/Start");
      await waitActive(app, "Canvas/VehicleSelection", 5000, "the vehicle page");
      const full = await waitFor(app, () => !!document.fullscreenElement, null, 3000, "fullscreen").catch(() => false);
      check(full, "the first tap of 开始 takes the page fullscreen");
      await look(app, () => document.fullscreenElement && document.exitFullscreen());
      await sleep(500);
      await tap(app, "Canvas/VehicleSelection/Modes/Career");
      await waitActive(app, "Canvas/LevelPage", 5000, "the level page");
      await sleep(700);
      await tap(app, "Canvas/LevelPage/Levels/Level1");
      await waitFor(app, () => { const s = window.spotonQuery({ cmd: "scene" }); return s.ok && s.active === 1 && !s.loading; }, null, 30000, "level 1 offline");
      check(true, "a level opens offline");
      await sleep(1000);
      await tap(app, "Canvas/Controller/StartEngineButton");
      await sleep(300);
      await tap(app, "Canvas/Controller/SeatBeltButton");
      await sleep(300);

      // A notch on the left, rounded corners on the right and a home bar: what the HUD keeps at
      // the right edge moves in by the right inset (canvas units: 390 pixels are 720 units).
      const pauseAt = async () => (await query(app, { cmd: "rect", target: { path: "Canvas/Controller/PauseButton" } })).rect;
      const pause0 = await pauseAt();
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 44, right: 30, top: 0, bottom: 21 } });
      await nextFrames(app, 3);
      const insets = (await query(app, { cmd: "safe_area" }));
      const unit = 720 / 390;
      const pause1 = await pauseAt();
      check(Math.abs(insets.left - 44 * unit) < 1 && Math.abs(insets.right - 30 * unit) < 1 && Math.abs(insets.bottom - 21 * unit) < 1,
            "the page's safe area reaches the game's layout", JSON.stringify(insets));
      check(Math.abs((pause0[0] - pause1[0]) - 30 * unit) < 1.5, "the HUD's pause button moves in from the right edge by the inset",
            `${pause0[0].toFixed(1)} -> ${pause1[0].toFixed(1)}`);
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: {} });
      await nextFrames(app, 3);

      // Leaving the page (another tab, the home screen) or its focus pauses the level; the
      // player comes back to the pause panel and resumes from it.
      const hiddenNow = await hidePage(app);
      await hiddenNow.back();
      await nextFrames(app, 3);
      check(await active(app, "Canvas/PausePanel"), "a level hidden pauses, and comes back on its pause panel",
            hiddenNow.real ? "another tab in front" : "told hidden");
      await tapAt(app, "Canvas/PausePanel/Card/Resume");
      await sleep(600);
      check(!(await active(app, "Canvas/PausePanel")), "the pause panel's resume plays on");
      await look(app, () => window.dispatchEvent(new FocusEvent("blur")));
      await nextFrames(app, 3);
      check(await active(app, "Canvas/PausePanel"), "a level that loses focus pauses");
      await tapAt(app, "Canvas/PausePanel/Card/Resume");
      await sleep(600);

      // Full speed ahead until the car hits something: the phone is asked to shake.
      const gas = await widgetCentre(app, "Canvas/Controller/Accelerator");
      await touchDown(app, gas, 1);
      const hit = await waitFor(app, () => window.spotonVibrations.length > 0 && window.spotonVibrations, null, 25000, "a hit").catch(() => null);
      await touchUp(app, 1);
      check(Array.isArray(hit) && hit[0] > 0, "a hit shakes the phone (the Vibration API)", JSON.stringify(hit));

      // A new build on the server, found while the level plays: said, but not taken up mid-level.
      await ctx.setOffline(false);
      server.use(appNext);
      await look(app, () => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      const told = await waitFor(app, () => window.spotonPage.update === "waiting" && document.getElementById("notice").textContent,
                                 null, 60000, "the new build's notice").catch(() => "");
      check(/有新版本/.test(told), "a new build is told: 有新版本", told);
      await app.screenshot({ path: path.join(shots, "update-notice.png") });
      await sleep(3000);
      const stayed = await look(app, () => window.spotonSameVisit === true && window.spotonQuery({ cmd: "scene" }).active === 1);
      check(stayed, "the level goes on under the old build (no reload mid-level)");
      if (!(await active(app, "Canvas/FailedPanel"))) {
        await tapAt(app, "Canvas/Controller/PauseButton");
        await waitActive(app, "Canvas/PausePanel/Card/Home", 5000, "the pause panel");
        await sleep(500);
        await tapAt(app, "Canvas/PausePanel/Card/Home");
      } else {
        await sleep(1500);
        await tapAt(app, "Canvas/FailedPanel/Card/Home");
      }
      const next = await waitFor(app, () => window.spotonNextBuild === true && window.spotonTimes.firstFrame, null, 60000, "the new build")
        .catch(() => false);
      check(!!next, "back in the menu the page reloads into the new build");
      await clearAdvert(app).catch(() => {});
    } finally {
      await ctx.close();
      server.close();
    }
  });

  // ---- the store's rewarded video and the privacy page ----------------------------------------
  await section("the store", async () => {
    const coins0 = await prefInt(page, "Tcoins");
    await tap(page, "Canvas/Home/Buttons/Store");
    await waitActive(page, "Canvas/CashStore/Card/Pack5/Watch", 5000, "the store");
    await sleep(600);
    await tap(page, "Canvas/CashStore/Card/Pack5/Watch");
    const ms = await watchAdvert(page);
    await sleep(800);
    const coins1 = await prefInt(page, "Tcoins");
    check(coins1 > coins0, "a video watched to its end in the store pays", `${coins0} -> ${coins1} coins, ${Math.round(ms / 1000)} s of video`);
    await tap(page, "Canvas/CashStore/Card/Back");
    await sleep(700);
  });
  await section("the privacy page", async () => {
    await tap(page, "Canvas/Home/Buttons/Info");
    await waitActive(page, "Canvas/Info/Card/PrivacyPolicy", 5000, "the info card");
    await sleep(600);
    await tap(page, "Canvas/Info/Card/PrivacyPolicy");
    await waitActive(page, "DesktopHost/Page", 5000, "the privacy page");
    await sleep(500);
    const lines = (await query(page, { cmd: "texts" })).texts.filter((t) => t.active && /^DesktopHost\/Page\/Card\/Lines\//.test(t.path)).map((t) => t.text).join("");
    const shot = await page.screenshot({ path: path.join(shots, "privacy.png") });
    const body = await widgetCentre(page, "DesktopHost/Page/Card/Lines");
    const glyphs = await pictureStats(page, shot, body.rect);
    check(lines.length > 100 && !/暂无内容/.test(lines) && glyphs.textShare > 0.02, "the privacy policy has its text, drawn",
          `${lines.length} characters, ${(glyphs.textShare * 100).toFixed(1)}% glyph pixels`);
    await tap(page, "DesktopHost/Page/Card/Close");
    await sleep(400);
    await tap(page, "Canvas/Info/Card/Back");
    await sleep(700);
  });

  // ---- free driving, entered through its rewarded video ----------------------------------------
  await section("free driving", async () => {
    await tap(page, "Canvas/Home/Buttons/Start");
    await waitActive(page, "Canvas/VehicleSelection", 5000, "the vehicle page");
    await sleep(500);
    await page.screenshot({ path: path.join(shots, "menu-vehicles.png") });
    await tap(page, "Canvas/VehicleSelection/Modes/FreeMode");
    await waitActive(page, "Canvas/ModeSelection/Weathers/Weather1", 5000, "the free modes");
    await sleep(700);
    await tap(page, "Canvas/ModeSelection/Weathers/Weather1");
    const ms = await watchAdvert(page);
    await waitFor(page, () => { const s = window.spotonQuery({ cmd: "scene" }); return s.ok && s.active > 0 && !s.loading; }, null, 30000, "free driving");
    check(true, "free driving opens after its video", `${Math.round(ms / 1000)} s of video`);
    await sleep(1000);
    await tap(page, "Canvas/Controller/Pause").catch(() => {});
    await sleep(500);
  });
  // Back to the menu for the career: a fresh page is the quickest way there.
  await page.reload({ waitUntil: "load" });
  await waitForGame(page, "the menu again");
  await closePrompt(page);

  // ---- career level 1, driven by touch alone ------------------------------------------------------
  let coinsEarned;
  await section("career level 1", async () => {
    const coinsBefore = await prefInt(page, "Tcoins");
    await tap(page, "Canvas/Home/Buttons/Start");
    await waitActive(page, "Canvas/VehicleSelection", 5000, "the vehicle page");
    await sleep(500);
    await tap(page, "Canvas/VehicleSelection/Modes/Career");
    await waitActive(page, "Canvas/LevelPage", 5000, "the level page");
    await sleep(700);
    await page.screenshot({ path: path.join(shots, "menu-levels.png") });
    await tap(page, "Canvas/LevelPage/Levels/Level1");
    await waitFor(page, () => { const s = window.spotonQuery({ cmd: "scene" }); return s.ok && s.active === 1 && !s.loading; },
                  null, 30000, "level 1");
    check(true, "touches took the menu to career level 1");
    await sleep(1000);
    await tap(page, "Canvas/Controller/StartEngineButton");
    await sleep(300);
    await tap(page, "Canvas/Controller/SeatBeltButton");
    await sleep(300);
    const bay = await query(page, { cmd: "object", target: { path: "EndPoints/EndPos0" } });
    const v0 = await query(page, { cmd: "vehicle" });
    check(v0.wheel_control === true, "the level steers with the on-screen wheel", JSON.stringify({ wheel: v0.wheel_control }));
    const accelerator = await widgetCentre(page, "Canvas/Controller/Accelerator");
    const brake = await widgetCentre(page, "Canvas/Controller/Brake");
    // The wheel by its name (wherever the HUD puts it).
    const wheelPath = (await query(page, { cmd: "find", name: "SteeringWheel" })).objects[0].path;
    const wheel = await widgetCentre(page, wheelPath);
    const rim = wheel.rect[2] * 0.35;
    const bayZ = bay.position[2];
    // One finger on a pedal (id 1), another on the wheel's rim (id 2), as a player holds a phone.
    let pedal = null;
    async function press(which) {
      if (pedal === which) return;
      if (pedal) await touchUp(page, 1);
      pedal = which;
      if (which) await touchDown(page, which === "gas" ? accelerator : brake, 1);
    }
    // The wheel is turned to an angle by moving the finger round the rim by what the wheel still
    // lacks, read off the wheel's own picture (it may have spun back while the finger was lifted).
    let wheelAngle = null;  // the angle asked of the wheel, clockwise degrees; null: let go
    let fingerAngle = 0;    // where the finger is on the rim
    let turnedMost = 0;     // the farthest the wheel's picture turned
    const wheelNow = async () => {
      const z = (await query(page, { cmd: "object", target: { path: wheelPath } })).euler[2];
      return -(((z + 540) % 360) - 180);
    };
    async function steer(degrees) {
      if (degrees === null) { if (wheelAngle !== null) await touchUp(page, 2); wheelAngle = null; return; }
      if (wheelAngle === null) { fingerAngle = 0; await touchDown(page, { x: wheel.x + rim, y: wheel.y }, 2); }
      wheelAngle = degrees;
      const now = await wheelNow();
      turnedMost = Math.max(turnedMost, Math.abs(now));
      let lacking = degrees - now;
      // Two moves at most a turn: each is a round trip, and the car goes on meanwhile.
      for (let i = 0; i < 2 && Math.abs(lacking) > 2; i++) {
        const step = Math.max(-80, Math.min(80, lacking));
        fingerAngle += step;
        lacking -= step;
        const a = (fingerAngle * Math.PI) / 180;
        await touchMove(page, { x: wheel.x + rim * Math.cos(a), y: wheel.y + rim * Math.sin(a) }, 2);
      }
    }
    await look(page, () => {
      window.spotonFrames = 0;
      const count = () => { window.spotonFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const driveStart = Date.now();
    const trace = [];
    let v = v0, levelShot = false, steered = 0, touchMetres = 0, lastDistance = v0.distance_m;
    while (Date.now() - driveStart < 70000) {
      v = await query(page, { cmd: "vehicle" });
      const toGo = Math.hypot(bay.position[0] - v.position[0], bay.position[2] - v.position[2]) * Math.sign(bayZ - v.position[2] || 1);
      const offset = bay.position[0] - v.position[0];
      const heading = ((v.euler[1] + 540) % 360) - 180;
      // The heading toward a point on the bay's line a few metres ahead (closer as the bay nears),
      // the wheel turned by how far the heading is from it, and a slow speed while off the line.
      const lookahead = Math.max(3, Math.min(8, toGo * 0.6));
      const wanted = (Math.atan2(offset, lookahead) * 180) / Math.PI;
      const linedUp = Math.abs(offset) < 0.25 && Math.abs(heading) < 2.5;
      trace.push([+offset.toFixed(2), +heading.toFixed(1), +toGo.toFixed(1), +v.speed_kmh.toFixed(1), wheelAngle, pedal, Date.now() - driveStart]);
      if (pedal) touchMetres += v.distance_m - lastDistance;
      lastDistance = v.distance_m;
      if (linedUp || toGo < 1.5) {
        await steer(null);
      } else {
        const turn = Math.max(-240, Math.min(240, (wanted - heading) * 8));
        await steer(Math.round(turn / 15) * 15);
        if (Math.abs(turn) > 15) steered++;
      }
      const target = toGo > 6 ? (Math.abs(offset) < 0.3 ? 8 : 4) : toGo > 1.0 ? 3 : 0;
      if (target === 0 || v.speed_kmh > target + 3) await press("brake");
      else await press(v.speed_kmh < target ? "gas" : null);
      if (!levelShot && v.position[2] - v0.position[2] > 8) {
        const shot = await page.screenshot({ path: path.join(shots, "level.png") });
        levelShot = true;
        const size = page.viewportSize();
        const road = await pictureStats(page, shot, null, [size.width * 0.36, size.height * 0.56, size.width * 0.06, size.height * 0.12]);
        check(road.roadShare > 0.5, "the level shows the lot's asphalt round the car", `${(road.roadShare * 100).toFixed(0)}% asphalt`);
      }
      if (await active(page, "Canvas/CompletePanel")) break;
      await nextFrames(page, 1);
    }
    fs.writeFileSync(path.join(shots, "drive.json"), JSON.stringify(trace));
    const frames = await look(page, () => window.spotonFrames);
    figures.levelFps = +(frames / ((Date.now() - driveStart) / 1000)).toFixed(1);
    await press(null);
    await steer(null);
    const ahead = bayZ - v0.position[2];
    check(touchMetres > 2 && steered > 0 && turnedMost > 20,
          "the car drove to its bay by touch alone, steered with the wheel",
          `${v.distance_m.toFixed(1)} m of ${ahead.toFixed(1)} m, the wheel turned up to ${Math.round(turnedMost)} degrees`);
    check(await active(page, "Canvas/CompletePanel"), "the car parked in the bay and the level completed");
    await sleep(3000);  // the panel rates the run and pays
    await page.screenshot({ path: path.join(shots, "level-complete.png") });
    coinsEarned = await prefInt(page, "Tcoins");
    check(coinsEarned > coinsBefore, "coins were earned", `${coinsBefore} -> ${coinsEarned}`);
    await synced(page);
    await page.reload({ waitUntil: "load" });
    await waitForGame(page, "the first frame after the reload");
    await sleep(500);
    const coinsAfter = await prefInt(page, "Tcoins");
    check(coinsAfter === coinsEarned, "the coins earned are there after a reload", `${coinsAfter}`);
  });

  // ---- leaving the game ----------------------------------------------------------------------
  await section("leaving", async () => {
    await closePrompt(page);
    await tap(page, "Canvas/Home/Exit");
    await waitActive(page, "Canvas/ExitDialog/Card/Quit", 5000, "the exit dialog");
    await sleep(600);
    await tap(page, "Canvas/ExitDialog/Card/Quit");
    await waitFor(page, () => window.spotonPage.state === "left", null, 5000, "the start card");
    const label = await look(page, () => document.getElementById("continue") && document.getElementById("continue").textContent);
    check(label === "继续游戏", "退出 leaves to a start card with 继续游戏", String(label));
    await page.click("#continue");
    await waitForGame(page, "the game after 继续游戏");
    check(true, "继续游戏 starts the game again");
    await closePrompt(page);
  });

  // ---- a phone's window: sideways and upright ------------------------------------------------
  await section("phone window", async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    await sleep(1000);
    const canvasSize = await look(page, () => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    check(canvasSize[0] === 844 && canvasSize[1] === 390, "the canvas fills a phone-shaped window", canvasSize.join(" x "));
    const phone = await page.screenshot({ path: path.join(shots, "menu-phone.png") });
    const phoneStart = await widgetCentre(page, "Canvas/Home/Buttons/Start/Text");
    const phoneStats = await pictureStats(page, phone, phoneStart.rect);
    check(phoneStats.textShare > 0.01, "the menu is drawn to the phone-shaped window", `${(phoneStats.textShare * 100).toFixed(1)}% glyph pixels`);
    await page.setViewportSize({ width: 390, height: 844 });
    await sleep(500);
    const upright = await look(page, () => getComputedStyle(document.getElementById("portrait")).display !== "none" &&
                                              document.querySelector("#portrait h1").textContent);
    await page.screenshot({ path: path.join(shots, "portrait.png") });
    check(upright === "请横屏", "held upright the page asks to be turned", String(upright));
    await page.setViewportSize({ width: 1280, height: 720 });
    await sleep(500);
  });

  await section("web requests", async () => { await checkWebRequests(page); });

  // ---- two tabs on one save ------------------------------------------------------------------
  await section("two tabs", async () => {
    const second = await context.newPage();
    watch(second, "second", logs);
    await second.goto(pageUrl(), { waitUntil: "load" });
    await waitFor(second, () => window.spotonPage.state === "elsewhere", null, 30000, "the second tab's notice");
    const text = await look(second, () => document.getElementById("status").textContent);
    check(/另一个标签页/.test(text), "a second tab says the game is open in another tab", text);
    await second.screenshot({ path: path.join(shots, "second-tab.png") });
    const coins = await prefInt(page, "Tcoins");
    await second.click("#takeover");
    await waitFor(page, () => window.spotonPage.state === "taken", null, 10000, "the first tab to let go");
    await waitForGame(second, "the game in the second tab");
    const coins2 = await prefInt(second, "Tcoins");
    check(coins2 === coins, "the tab that takes over starts from the other's save", `${coins} -> ${coins2}`);
    await second.close();
    await page.reload({ waitUntil: "load" });
    await waitForGame(page, "the first tab again");
  });

  // ---- a reload 50 ms after a write ----------------------------------------------------------
  await section("reload after a write", async () => {
    await closePrompt(page);
    await tap(page, "Canvas/Home/Buttons/Settings");
    await sleep(800);
    const before = (await query(page, { cmd: "prefs" })).prefs;
    // The steering method: the arrows, or the wheel if the arrows are on.
    const choice = before.controll && before.controll.value === 2 ? "Canvas/Settings/Card/Wheel" : "Canvas/Settings/Card/Arrows";
    await waitActive(page, choice, 5000);
    await sleep(500);
    await clearAdvert(page);
    const p = await widgetCentre(page, choice);
    await touchDown(page, p);
    await sleep(150);
    await touchUp(page);
    // The moment the game has written the change: reload 50 ms later.
    let written = before;
    for (let i = 0; i < 300 && JSON.stringify(written) === JSON.stringify(before); i++) written = (await query(page, { cmd: "prefs" })).prefs;
    await sleep(50);
    await page.reload({ waitUntil: "load" });
    await waitForGame(page, "the game after the quick reload");
    const after = (await query(page, { cmd: "prefs" })).prefs;
    const changed = Object.keys(written).filter((k) => JSON.stringify(written[k]) !== JSON.stringify(before[k]));
    const kept = changed.filter((k) => JSON.stringify(after[k]) === JSON.stringify(written[k]));
    check(changed.length > 0 && kept.length === changed.length, "a setting changed 50 ms before a reload is kept",
          `${kept.length} of ${changed.length} changed keys (${changed.join(", ")}), ${choice} tapped with controll ${JSON.stringify(before.controll)}`);
  });

  // ---- full quota ------------------------------------------------------------------------------
  await section("full quota", async () => {
    // A visitor of its own (a fresh profile), so the save's size is the first run's.
    const quotaContext = await browser.newContext(contextOptions);
    const page = await quotaContext.newPage();
    watch(page, "quota", logs);
    const cdp = await session(page);
    const origin = new URL(url).origin;
    // Full from the start (Chromium holds an origin's quota from its first use on).
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    await page.goto(pageUrl(), { waitUntil: "load" });
    await waitForGame(page, "the game for the quota");
    await closePrompt(page);
    const coins = await prefInt(page, "Tcoins");
    await tap(page, "Canvas/Home/Buttons/Store");
    await sleep(700);
    await tap(page, "Canvas/CashStore/Card/Pack5/Watch");
    await watchAdvert(page);
    await sleep(500);
    const told = await waitFor(page, () => window.spotonPage.notices.some((n) => n.kind === "save-quota") &&
                                            document.getElementById("notice").textContent, null, 15000, "the quota notice").catch(() => "");
    check(/存储空间已满/.test(told), "a save over the quota is told to the player", told);
    await page.screenshot({ path: path.join(shots, "quota.png") });
    const earned = await prefInt(page, "Tcoins");
    await cdp.send("Storage.overrideQuotaForOrigin", { origin });
    const back = await waitFor(page, () => window.spotonPage.storage === "ok", null, 15000, "saving again").catch(() => false);
    check(back, "saving resumes once there is room");
    await synced(page);
    await page.reload({ waitUntil: "load" });
    await waitForGame(page, "the game after the quota");
    const kept = await prefInt(page, "Tcoins");
    check(kept === earned && earned > coins, "what was earned while the quota was full is kept", `${coins} -> ${earned} -> ${kept}`);
    await quotaContext.close();
  });

  // ---- missing and stalled files ----------------------------------------------------------------
  await section("missing files", async () => {
    const probeContext = await browser.newContext(contextOptions);
    const probe = await probeContext.newPage();
    watch(probe, "loading", logs);
    // This page must not take the save from the main one: it only loads.
    await probe.route(/spoton\.data$/, (r) => r.fulfill({ status: 404, body: "missing" }));
    await probe.goto(pageUrl({ stall: 2 }), { waitUntil: "load" });
    await waitFor(probe, () => window.spotonPage.state === "failed", null, 20000, "the missing file's message");
    const text = await look(probe, () => document.getElementById("error").textContent);
    const retry = await look(probe, () => document.getElementById("retry") && document.getElementById("retry").textContent);
    check(/spoton\.data/.test(text) && /404/.test(text) && retry === "重试", "a missing data file is told, with a retry button", text);
    const loaded = await look(probe, () => window.spotonPage.state);
    await probe.unroute(/spoton\.data$/);
    await probe.click("#retry");
    await waitForGame(probe, "the game after the retry");
    check(loaded === "failed", "the retry loads what was missing and the game starts");
    await probe.close();
    const stalling = await probeContext.newPage();
    watch(stalling, "stall", logs);
    let release;
    const held = new Promise((r) => { release = r; });
    await stalling.route(/spoton\.wasm$/, async (r) => { await held; r.abort().catch(() => {}); });
    await stalling.goto(pageUrl({ stall: 2 }), { waitUntil: "load" });
    await waitFor(stalling, () => window.spotonPage.state === "failed", null, 20000, "the stalled file's message");
    const stall = await look(stalling, () => document.getElementById("error").textContent);
    check(/spoton\.wasm/.test(stall) && /停住/.test(stall), "a stalled download times out with a message", stall);
    release();
    await probeContext.close();
  });

  // ---- storage denied ------------------------------------------------------------------------
  await section("storage denied", async () => {
    const denied = await browser.newContext(contextOptions);
    await denied.addInitScript(() => {
      // As a browser with the site's data blocked answers.
      IDBFactory.prototype.open = function () { throw new DOMException("The user denied permission to access the database.", "SecurityError"); };
    });
    const p = await denied.newPage();
    watch(p, "denied", logs);
    await p.goto(pageUrl(), { waitUntil: "load" });
    await waitForGame(p, "the game without storage");
    const told = await waitFor(p, () => window.spotonPage.notices.some((n) => n.kind === "storage-denied") &&
                                         document.getElementById("notice").textContent, null, 5000, "the notice").catch(() => "");
    check(/不会保留|将丢失/.test(told), "storage denied is told in Chinese", told);
    await p.screenshot({ path: path.join(shots, "storage-denied.png") });
    await denied.close();
  });

  // ---- a killed browser ------------------------------------------------------------------------
  await section("killed browser", async () => {
    // Chromium started by hand on a profile folder, so that its process can be killed outright.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spoton-profile-"));
    const launch = async () => {
      const child = spawn(browserPath, [...browserArgs, "--headless=new", `--user-data-dir=${dir}`, "--remote-debugging-port=0",
                                        ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []), "about:blank"],
                          { stdio: ["ignore", "ignore", "pipe"] });
      const endpoint = await new Promise((resolve, reject) => {
        let text = "";
        child.stderr.on("data", (d) => { text += d; const m = /DevTools listening on (ws:\S+)/.exec(text); if (m) resolve(m[1]); });
        setTimeout(() => reject(new Error("Chromium did not start")), 20000);
      });
      const b = await chromium.connectOverCDP(endpoint);
      const ctx = b.contexts()[0];
      const p = ctx.pages()[0] || (await ctx.newPage());
      await p.setViewportSize({ width: 1280, height: 720 });
      return { child, b, ctx, p };
    };
    let run = await launch();
    watch(run.p, "before kill", logs);
    await (await session(run.p)).send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await run.p.goto(pageUrl(), { waitUntil: "load" });
    await waitForGame(run.p, "the game before the kill");
    await closePrompt(run.p);
    await tap(run.p, "Canvas/Home/Buttons/Store");
    await sleep(700);
    await tap(run.p, "Canvas/CashStore/Card/Pack5/Watch");
    await watchAdvert(run.p);
    await sleep(500);
    const earned = await prefInt(run.p, "Tcoins");
    await synced(run.p);
    run.child.kill("SIGKILL");
    await new Promise((r) => run.child.once("exit", r));
    run = await launch();
    watch(run.p, "after kill", logs);
    await run.p.goto(pageUrl(), { waitUntil: "load" });
    await waitForGame(run.p, "the game after the kill");
    const kept = await prefInt(run.p, "Tcoins");
    check(kept === earned && earned > 200, "coins earned before the browser was killed are kept", `${earned} -> ${kept}`);
    run.child.kill("SIGKILL");
    await new Promise((r) => run.child.once("exit", r));
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 3 });
  });

  check(pageErrors.length === 0, "no page threw an uncaught error", pageErrors.slice(0, 3).join("; "));
  const errors = logs.filter((l) => /error|abort|exception/i.test(l) && !/web: GET/.test(l));
  if (errors.length) console.log("browser console:\n  " + errors.slice(0, 20).join("\n  "));
  console.log("figures: " + JSON.stringify(figures));
  fs.writeFileSync(path.join(shots, "figures.json"), JSON.stringify(figures, null, 2));
  fs.writeFileSync(path.join(shots, "console.log"), logs.join("\n"));
  await browser.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
