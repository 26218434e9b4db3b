// The web build's fetch transport (the JavaScript of src/platform/web/fetch_transport.cpp, run
// here in node with the few emscripten helpers it calls) against a loopback server whose
// service answers with redirects: to plain http, to https, and to itself. No redirect is
// followed (nothing reaches a hop's target, whose query would carry the time service's id and
// key), and each ends the request with a message. A plain answer still arrives.
//   node web/test/fetch_redirect_test.mjs [path/to/fetch_transport.cpp]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = process.argv[2] || path.join(here, "../../src/platform/web/fetch_transport.cpp");
const text = fs.readFileSync(source, "utf8");
// EM_JS(void, spoton_fetch_start, (params), { body });
const start = text.indexOf("EM_JS(void, spoton_fetch_start,");
if (start < 0) throw new Error("no spoton_fetch_start in " + source);
const paramsAt = text.indexOf("(", text.indexOf(",", text.indexOf(",", start) + 1));
const params = text.slice(paramsAt + 1, text.indexOf(")", paramsAt)).split(",").map((p) => p.trim().split(/\s+/).pop().replace(/^\*/, ""));
const bodyAt = text.indexOf("{", text.indexOf(")", paramsAt));
let depth = 0, end = bodyAt;
for (; end < text.length; end++) {
  if (text[end] === "{") depth++;
  else if (text[end] === "}" && --depth === 0) break;
}
// Line comments are the C preprocessor's to remove; do it here too.
const body = text.slice(bodyAt, end + 1).replace(/^\s*\/\/.*$/gm, "");

// The emscripten side: strings are passed as themselves, the heap as a plain buffer.
const heap = new Uint8Array(1 << 24);
let next = 8;
const results = {};
const env = {
  Module: {},
  UTF8ToString: (s) => s,
  HEAPU8: heap,
  _malloc: (n) => { const at = next; next += n + 8; return at; },
  _free: () => {},
  lengthBytesUTF8: (s) => Buffer.byteLength(s),
  stringToUTF8: (s, at) => { Buffer.from(s).copy(Buffer.from(heap.buffer), at); heap[at + Buffer.byteLength(s)] = 0; },
  _spoton_fetch_done: (id, status, bodyAt, n, errAt, whereAt) => {
    const str = (at) => { let e = at; while (heap[e]) e++; return Buffer.from(heap.subarray(at, e)).toString(); };
    results[id] = { status, body: Buffer.from(heap.subarray(bodyAt, bodyAt + n)).toString(), error: str(errAt), where: str(whereAt) };
  },
};
const fetchStart = new Function(...Object.keys(env), `return function(${params.join(", ")}) ${body};`)(...Object.values(env));

const hops = [];
const server = http.createServer((req, res) => {
  if (req.url === "/hello") { res.writeHead(200, { "Content-Type": "text/plain" }); res.end("hello"); }
  else if (req.url === "/to-http") { res.writeHead(302, { Location: "/hop?id=10042&key=s3cr3t" }); res.end(); }
  else if (req.url === "/to-https") { res.writeHead(301, { Location: "https://127.0.0.1:1/hop?id=10042&key=s3cr3t" }); res.end(); }
  else if (req.url === "/loop") { res.writeHead(307, { Location: "/loop" }); res.end(); }
  else if (req.url.startsWith("/hop")) { hops.push(req.url); res.writeHead(200); res.end("hop"); }
  else { res.writeHead(404); res.end(); }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}`;

let id = 0;
async function get(url) {
  const mine = ++id;
  fetchStart(mine, url, 3000, 5000, 1 << 20);
  for (let i = 0; i < 300 && !results[mine]; i++) await new Promise((r) => setTimeout(r, 10));
  return results[mine];
}

let failed = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok ? "" : ": " + detail}`);
  if (!ok) failed++;
}
const hello = await get(`${base}/hello`);
check(hello && hello.status === 200 && hello.body === "hello" && hello.error === "", "a plain answer arrives", JSON.stringify(hello));
for (const p of ["/to-http", "/to-https", "/loop"]) {
  const r = await get(base + p);
  check(r && r.body === "" && /redirect, which the web build does not follow/.test(r.error), `${p}: the redirect ends the request`,
        JSON.stringify(r));
}
check(hops.length === 0, "nothing reached a redirect's target", hops.join(", "));
server.close();
process.exit(failed ? 1 : 0);
