// How long the web build takes to its first menu frame over a slow network, and what it sends.
//
//   node load_figures.mjs WEB_DIR [--browser PATH] [--runs N]
//
// Serves WEB_DIR itself on loopback, sending each file's brotli copy (FILE.br, as an HTTPS
// server does: a browser asks for brotli only over HTTPS) or its gzip copy, and loads the page
// in headless Chromium at a phone's 844 x 390 under CDP network conditions: loopback, 9 Mbit/s
// and 1.6 Mbit/s (40 ms latency both). Prints one JSON line: the sizes (raw, gzip, brotli, kB)
// the first menu frame in milliseconds after the page's start (the best of N runs each), and for
// that run when the title card was up and when the files' last byte came in.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const dir = path.resolve(process.argv[2]);
const option = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
const browserPath = option("--browser") || "/usr/bin/chromium";
const runs = Math.max(1, +(option("--runs") || 1));
const names = ["spoton.wasm", "spoton.data", "spoton.js"];
const kB = (f) => (fs.existsSync(f) ? Math.round(fs.statSync(f).size / 1024) : 0);

let coding = "br";
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json" };
const server = http.createServer((req, res) => {
  let name = new URL(req.url, "http://here").pathname;
  if (name.endsWith("/")) name += "index.html";
  const file = path.join(dir, path.normalize(name));
  if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  const copy = coding === "br" ? `${file}.br` : `${file}.gz`;
  const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" };
  if (coding && fs.existsSync(copy)) {
    headers["Content-Encoding"] = coding === "br" ? "br" : "gzip";
    res.writeHead(200, headers);
    fs.createReadStream(copy).pipe(res);
  } else {
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({ executablePath: browserPath, headless: true,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-background-networking"] });
async function firstFrame(kbit) {
  const ctx = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, serviceWorkers: "block" });
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  if (kbit) await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40, downloadThroughput: (kbit * 1000) / 8, uploadThroughput: (kbit * 1000) / 8 });
  await page.goto(url);
  let t;
  for (let i = 0; i < 1200 && !t; i++) {
    t = await page.evaluate(() => window.spotonTimes && window.spotonTimes.firstFrame).catch(() => undefined);
    if (!t) await new Promise((r) => setTimeout(r, 100));
  }
  const card = await page.evaluate(() => window.spotonTimes.cardShown || null);
  // When the last byte of the game's files came in: the rest of the wait is starting the game.
  const lastByte = await page.evaluate(() => Math.max(...performance.getEntriesByType("resource")
    .filter((e) => /spoton\.(wasm|data|js)$/.test(e.name)).map((e) => e.responseEnd)));
  await ctx.close();
  return { frame: Math.round(t), card: card && Math.round(card), lastByte: Math.round(lastByte) };
}
const out = { sizesKB: {}, firstMenuFrameMs: {} };
for (const n of names) out.sizesKB[n] = { raw: kB(path.join(dir, n)), gzip: kB(path.join(dir, `${n}.gz`)), brotli: kB(path.join(dir, `${n}.br`)) };
out.sizesKB.all = ["raw", "gzip", "brotli"].reduce((o, k) => ({ ...o, [k]: names.reduce((s, n) => s + out.sizesKB[n][k], 0) }), {});
for (const [label, enc] of [["brotli", "br"], ["gzip", "gzip"]]) {
  coding = enc;
  out.firstMenuFrameMs[label] = {};
  for (const [speed, kbit] of [["loopback", 0], ["9 Mbit/s", 9000], ["1.6 Mbit/s", 1600]]) {
    let best = null;
    for (let i = 0; i < runs; i++) {
      const r = await firstFrame(kbit);
      if (!best || r.frame < best.frame) best = r;
    }
    out.firstMenuFrameMs[label][speed] = best.frame;
    (out.lastByteMs ??= {})[`${label} ${speed}`] = best.lastByte;
    (out.titleCardMs ??= {})[`${label} ${speed}`] = best.card;
  }
}
console.log(JSON.stringify(out));
await browser.close();
server.close();
