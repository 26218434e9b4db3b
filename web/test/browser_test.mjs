// The web build in a real browser: Debian's Chromium, headless, driven through playwright-core.
//
//   node browser_test.mjs URL SHOTS_DIR
//
// Loads the page, waits for the menu, checks its screenshot is the menu (not blank, with text),
// taps through to career level 1 with touch events, starts the engine, drives into the bay with
// the touch pedals, then reloads and checks the coins earned are still there. Prints figures
// (page load to first menu frame, frames per second in the level) and "N passed, N failed".
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const url = process.argv[2];
const shots = process.argv[3];
fs.mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? " (" + detail + ")" : ""}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, fn, arg, timeoutMs, what) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(fn, arg).catch(() => undefined);
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const query = (page, request) => page.evaluate((r) => window.spotonQuery(r), request);

// The widget's centre in page pixels: the canvas fills the window and the game fits its
// 1280 x 720 canvas into it (the same letterbox as canvasViewport).
async function widgetCentre(page, widgetPath) {
  const answer = await query(page, { cmd: "rect", target: { path: widgetPath } });
  if (!answer.ok) throw new Error(`no widget ${widgetPath}: ${answer.error}`);
  const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
  const scale = Math.min(size[0] / 1280, size[1] / 720);
  const ox = (size[0] - 1280 * scale) / 2;
  const oy = (size[1] - 720 * scale) / 2;
  const [x, y, w, h] = answer.rect;
  return { x: ox + (x + w / 2) * scale, y: oy + (y + h / 2) * scale, rect: [ox + x * scale, oy + y * scale, w * scale, h * scale] };
}

async function active(page, objectPath) {
  const answer = await query(page, { cmd: "object", target: { path: objectPath }, include_inactive: true });
  return answer.ok && answer.active;
}

// Touches: real touch events through the browser's input pipeline (as a phone sends them).
let cdp;
async function touchDown(page, p, id = 1) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id }] });
}
async function touchUp(page, id = 1) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
async function tap(page, widgetPath) {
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
  return page.evaluate(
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
  const get = (url, connect = 5, total = 15, cap = 1024 * 1024) => page.evaluate(async ({ url, connect, total, cap }) => {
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

async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=user-gesture-required"],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("page error: " + e.message));
  cdp = await context.newCDPSession(page);
  const figures = {};

  try {
    // ---- the menu ------------------------------------------------------------------------
    await page.goto(url, { waitUntil: "load" });
    const firstFrame = await waitFor(page, () => window.spotonTimes && window.spotonTimes.firstFrame, null, 60000, "the first frame");
    figures.firstMenuFrameMs = Math.round(firstFrame);
    // What came over the wire for the program and its data (compressed where the server could).
    figures.transferKB = await page.evaluate(() => Math.round(performance.getEntriesByType("resource")
      .filter((e) => /spoton\.(wasm|data|js)$/.test(e.name))
      .reduce((sum, e) => sum + (e.encodedBodySize || e.transferSize || 0), 0) / 1024));
    const splash = "Canvas/StartPrompt/Splash/Card/Nothanks";
    await waitFor(page, (p) => { const a = window.spotonQuery({ cmd: "object", target: { path: p } }); return a.ok && a.active; },
                  splash, 20000, "the start prompt");
    await sleep(1500);  // the menu's opening tweens
    const startText = await widgetCentre(page, "Canvas/Home/Buttons/Start/Text");
    const menuShot = await page.screenshot({ path: path.join(shots, "menu.png") });
    const menu = await pictureStats(page, menuShot, null);
    check(menu.litShare > 0.3 && menu.colours > 40, "the menu screenshot is not blank",
          `${Math.round(menu.litShare * 100)}% lit, ${menu.colours} colours`);
    const soundBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none");
    await tap(page, splash);
    const soundAfter = await waitFor(page, () => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === "running"
                                       ? "running" : "", null, 3000, "the sound to wake").catch(() => "not running");
    check(soundAfter === "running", "the sound runs after the first touch", `${soundBefore} -> ${soundAfter}`);
    await waitFor(page, () => !window.spotonQuery({ cmd: "object", target: { path: "Canvas/StartPrompt/Splash" }, include_inactive: true }).active,
                  null, 5000, "the start prompt to close").catch(() => {});
    await sleep(800);
    const homeShot = await page.screenshot({ path: path.join(shots, "menu-home.png") });
    const home = await pictureStats(page, homeShot, startText.rect);
    const startLabel = (await query(page, { cmd: "object", target: { path: "Canvas/Home/Buttons/Start/Text" } })).text;
    check(startLabel === "开始", "the menu speaks Chinese", startLabel);
    check(home.textShare > 0.01, "the start button shows its text's pixels", `${(home.textShare * 100).toFixed(1)}% glyph pixels`);
    const coinsBefore = await prefInt(page, "Tcoins");

    // A graphics level other than the first run's, picked on the settings panel as a player does.
    const quality = process.env.SPOTON_WEB_QUALITY;
    if (quality) {
      await tap(page, "Canvas/Home/Buttons/Settings");
      await sleep(800);
      await tap(page, { 2: "Canvas/Settings/Card/Good", 3: "Canvas/Settings/Card/Best", 5: "Canvas/Settings/Card/Fantastic" }[quality]);
      await sleep(300);
      await tap(page, "Canvas/Settings/Card/Back");
      await sleep(800);
      check(true, `graphics quality ${quality} chosen in the settings`);
    }

    // ---- to career level 1, by touch ------------------------------------------------------
    await tap(page, "Canvas/Home/Buttons/Start");
    await waitFor(page, () => window.spotonQuery({ cmd: "object", target: { path: "Canvas/VehicleSelection" }, include_inactive: true }).active,
                  null, 5000, "the vehicle page");
    await sleep(500);
    await page.screenshot({ path: path.join(shots, "menu-vehicles.png") });
    await tap(page, "Canvas/VehicleSelection/Modes/Career");
    await waitFor(page, () => window.spotonQuery({ cmd: "object", target: { path: "Canvas/LevelPage" }, include_inactive: true }).active,
                  null, 5000, "the level page");
    await sleep(700);
    await page.screenshot({ path: path.join(shots, "menu-levels.png") });
    await tap(page, "Canvas/LevelPage/Levels/Level1");
    await waitFor(page, () => { const s = window.spotonQuery({ cmd: "scene" }); return s.ok && s.active === 1 && !s.loading; },
                  null, 30000, "level 1");
    check(true, "touches took the menu to career level 1");
    await sleep(1000);

    // ---- the level: engine, belt, forward into the bay --------------------------------------
    await tap(page, "Canvas/Controller/StartEngineButton");
    await sleep(300);
    await tap(page, "Canvas/Controller/SeatBeltButton");
    await sleep(300);
    const bay = await query(page, { cmd: "object", target: { path: "EndPoints/EndPos0" } });
    const v0 = await query(page, { cmd: "vehicle" });
    const accelerator = await widgetCentre(page, "Canvas/Controller/Accelerator");
    const brake = await widgetCentre(page, "Canvas/Controller/Brake");
    const bayZ = bay.position[2];
    let pedal = null;
    // Level 1 starts the car a lane to the left of its bay, between parked neighbours: the arrow
    // keys drive it over until it is lined up (the heading follows the sideways offset), then the
    // touch pedals alone take it in. The last device used drives, so the two never overlap.
    const keysDown = new Set();
    async function keys(...wanted) {
      for (const k of [...keysDown]) if (!wanted.includes(k)) { await page.keyboard.up(k); keysDown.delete(k); }
      for (const k of wanted) if (k && !keysDown.has(k)) { await page.keyboard.down(k); keysDown.add(k); }
    }
    let touchMetres = 0, lastDistance = v0.distance_m;
    async function press(which) {
      if (pedal === which) return;
      if (pedal) await touchUp(page);
      pedal = which;
      if (which) await touchDown(page, which === "gas" ? accelerator : brake);
    }
    // fps: animation frames counted over the drive (the game steps once per frame).
    await page.evaluate(() => {
      window.spotonFrames = 0;
      const count = () => { window.spotonFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const driveStart = Date.now();
    let v = v0;
    let levelShot = false;
    while (Date.now() - driveStart < 60000) {
      v = await query(page, { cmd: "vehicle" });
      const toGo = Math.hypot(bay.position[0] - v.position[0], bay.position[2] - v.position[2]) *
                   Math.sign(bayZ - v.position[2] || 1);
      const offset = bay.position[0] - v.position[0];
      const heading = ((v.euler[1] + 540) % 360) - 180;
      const wanted = Math.max(-30, Math.min(30, offset * 14));
      const linedUp = Math.abs(offset) < 0.3 && Math.abs(heading) < 3;
      if (pedal) touchMetres += v.distance_m - lastDistance;
      lastDistance = v.distance_m;
      if (!linedUp && toGo > 6) {
        await press(null);
        await keys(v.speed_kmh < 8 ? "ArrowUp" : null,
                   heading < wanted - 3 ? "ArrowRight" : heading > wanted + 3 ? "ArrowLeft" : null);
        await sleep(30);
        continue;
      }
      await keys();
      if (toGo > 6) await press(v.speed_kmh < 14 ? "gas" : null);
      else if (v.speed_kmh > 2) await press("brake");
      else if (toGo > 1.0) await press(v.speed_kmh < 4 ? "gas" : null);
      else await press("brake");
      if (!levelShot && v.position[2] - v0.position[2] > 8) {
        const shot = await page.screenshot({ path: path.join(shots, "level.png") });
        levelShot = true;
        // Behind the car on its way to the bay: the lot's asphalt, not the grass under it.
        const size = page.viewportSize();
        const road = await pictureStats(page, shot, null, [size.width * 0.36, size.height * 0.56, size.width * 0.06, size.height * 0.12]);
        check(road.roadShare > 0.5, "the level shows the lot's asphalt round the car", `${(road.roadShare * 100).toFixed(0)}% asphalt`);
      }
      if (await active(page, "Canvas/CompletePanel")) break;
      await sleep(30);
    }
    const frames = await page.evaluate(() => window.spotonFrames);
    figures.levelFps = +(frames / ((Date.now() - driveStart) / 1000)).toFixed(1);
    await press(null);
    await keys();
    const ahead = bayZ - v0.position[2];
    check(v.distance_m > 0.8 * ahead && v.position[2] - v0.position[2] > 0.8 * ahead && touchMetres > 2,
          "the car drove to its bay, the last of the way under the touch pedals",
          `${v.distance_m.toFixed(1)} m of ${ahead.toFixed(1)} m, ${touchMetres.toFixed(1)} m by touch`);
    const complete = await active(page, "Canvas/CompletePanel");
    check(complete, "the car parked in the bay and the level completed");
    await sleep(3000);  // the panel rates the run and pays
    await page.screenshot({ path: path.join(shots, "level-complete.png") });
    const coinsEarned = await prefInt(page, "Tcoins");
    check(coinsEarned > coinsBefore, "coins were earned", `${coinsBefore} -> ${coinsEarned}`);

    // ---- the coins survive a reload ---------------------------------------------------------
    await waitFor(page, () => { const s = window.spotonSyncState(); return s.finished >= s.started && s.started > 0; },
                  null, 10000, "the save to reach IndexedDB");
    await page.reload({ waitUntil: "load" });
    await waitFor(page, () => window.spotonTimes && window.spotonTimes.firstFrame, null, 60000, "the first frame after the reload");
    await sleep(500);
    const coinsAfter = await prefInt(page, "Tcoins");
    check(coinsAfter === coinsEarned, "the coins earned are there after a reload", `${coinsAfter}`);
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, "menu-after-reload.png") });

    // The mouse works the buttons too; hiding the page writes the saves out.
    const skip = await widgetCentre(page, splash);
    await page.mouse.click(skip.x, skip.y);
    const closed = await waitFor(page, () => !window.spotonQuery({ cmd: "object", target: { path: "Canvas/StartPrompt/Splash" }, include_inactive: true }).active,
                                 null, 5000, "the start prompt to close by mouse").catch(() => false);
    check(closed, "a mouse click closes the start prompt");
    const syncsBefore = await page.evaluate(() => window.spotonSyncState().started);
    await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));
    const syncsAfter = await page.evaluate(() => window.spotonSyncState().started);
    check(syncsAfter > syncsBefore, "hiding the page starts a save to IndexedDB", `${syncsBefore} -> ${syncsAfter}`);

    // A phone held sideways: the canvas follows the window and the picture stays 16:9.
    await page.setViewportSize({ width: 844, height: 390 });
    await sleep(1000);
    const canvasSize = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    check(canvasSize[0] === 844 && canvasSize[1] === 390, "the canvas fills a phone-shaped window", canvasSize.join(" x "));
    const phone = await page.screenshot({ path: path.join(shots, "menu-phone.png") });
    const phoneStart = await widgetCentre(page, "Canvas/Home/Buttons/Start/Text");
    const phoneStats = await pictureStats(page, phone, phoneStart.rect);
    check(phoneStats.textShare > 0.01, "the menu is drawn to the phone-shaped window", `${(phoneStats.textShare * 100).toFixed(1)}% glyph pixels`);

    // ---- web requests through the browser's fetch, with the desktop's limits ----------------
    await checkWebRequests(page);
  } catch (e) {
    check(false, "the browser session", e.message);
    await page.screenshot({ path: path.join(shots, "failure.png") }).catch(() => {});
  }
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
