#ifdef __EMSCRIPTEN__
#include "platform/web/fetch_transport.h"

#include <emscripten.h>

#include <map>

namespace {

std::map<int, engine::fetch::Result> gDone;
int gNextId = 1;

}  // namespace

// The JavaScript caller frees its buffers as soon as this returns, so everything is copied into
// strings here. The body goes by its length, since it carries no terminator and may hold zero
// bytes.
extern "C" EMSCRIPTEN_KEEPALIVE void spoton_fetch_done(int id, int status, const char* body, int bodyLength,
                                                       const char* error, const char* redirectedTo) {
  engine::fetch::Result r;
  r.status = status;
  r.redirectedTo = redirectedTo ? redirectedTo : "";
  if (body && bodyLength > 0) r.body.assign(body, static_cast<size_t>(bodyLength));
  r.error = error ? error : "";
  gDone[id] = std::move(r);
}

// The JavaScript side: one AbortController per request, timers for both limits, the body read
// in chunks and counted against the cap. The answer is handed back through spoton_fetch_done.
EM_JS(void, spoton_fetch_start, (int id, const char* urlPtr, double connectMs, double totalMs, double maxBytes), {
  var url = UTF8ToString(urlPtr);
  var requests = Module.spotonFetches || (Module.spotonFetches = {});
  var controller = new AbortController();
  var entry = {controller : controller, why : "", finished : false};
  requests[id] = entry;
  function finish(status, bytes, error) {
    if (entry.finished) return;
    entry.finished = true;
    clearTimeout(entry.connectTimer);
    clearTimeout(entry.totalTimer);
    delete requests[id];
    if (entry.cancelled) return;
    var n = bytes ? bytes.length : 0;
    var body = _malloc(n + 1);
    if (n) HEAPU8.set(bytes, body);
    var errLen = lengthBytesUTF8(error) + 1;
    var err = _malloc(errLen);
    stringToUTF8(error, err, errLen);
    var where = entry.redirectedTo || "";
    var whereLen = lengthBytesUTF8(where) + 1;
    var wherePtr = _malloc(whereLen);
    stringToUTF8(where, wherePtr, whereLen);
    _spoton_fetch_done(id, status, body, n, err, wherePtr);
    _free(body);
    _free(err);
    _free(wherePtr);
  }
  function stop(why) {
    entry.why = why;
    controller.abort();
    finish(entry.status || 0, null, why);
  }
  var tooLarge = "response body too large (more than " + maxBytes + " bytes)";
  entry.connectTimer = setTimeout(function() {
    stop("Connection timed out after " + Math.round(connectMs) + " milliseconds");
  }, connectMs);
  entry.totalTimer = setTimeout(function() {
    stop("Operation timed out after " + Math.round(totalMs) + " milliseconds");
  }, totalMs);
  // Redirects are not followed: "follow" would let the browser take a hop to plain http and
  // send the request (the time service's id and key are in its query) in clear before the
  // answer could be refused, and a page may not see where a hop leads before taking it
  // ("manual" hides the Location). The desktop follows https hops only; here a redirect ends
  // the request with a message.
  fetch(url, {method : "GET", signal : controller.signal, redirect : "manual", credentials : "omit", cache : "no-store"})
      .then(function(response) {
        clearTimeout(entry.connectTimer);
        if (response.type === "opaqueredirect" || (response.status >= 300 && response.status < 400)) {
          return finish(0, null, "the server answered with a redirect, which the web build does not follow " +
                                 "(a browser does not show where it leads before it is taken)");
        }
        entry.status = response.status;
        if (response.redirected) entry.redirectedTo = response.url;
        var declared = Number(response.headers.get("Content-Length"));
        if (declared > maxBytes) return stop(tooLarge);
        if (!response.body) {
          return response.arrayBuffer().then(function(buf) {
            if (buf.byteLength > maxBytes) return stop(tooLarge);
            finish(response.status, new Uint8Array(buf), "");
          });
        }
        var reader = response.body.getReader();
        var chunks = [];
        var total = 0;
        function pump() {
          return reader.read().then(function(part) {
            if (entry.finished) return;
            if (part.done) {
              var all = new Uint8Array(total);
              var at = 0;
              for (var i = 0; i < chunks.length; i++) {
                all.set(chunks[i], at);
                at += chunks[i].length;
              }
              return finish(response.status, all, "");
            }
            total += part.value.length;
            if (total > maxBytes) return stop(tooLarge);
            chunks.push(part.value);
            return pump();
          });
        }
        return pump();
      })
      .catch(function(e) {
        if (entry.finished) return;
        finish(0, null, entry.why || ("the request failed: " + (e && e.message ? e.message : String(e))));
      });
});

// Marks the entry finished before aborting, so the rejection that follows finds nothing to do and
// no result is delivered. An id that is unknown or already settled is ignored.
EM_JS(void, spoton_fetch_cancel, (int id), {
  var requests = Module.spotonFetches || {};
  var entry = requests[id];
  if (!entry) return;
  entry.cancelled = true;
  entry.finished = true;
  clearTimeout(entry.connectTimer);
  clearTimeout(entry.totalTimer);
  entry.controller.abort();
  delete requests[id];
});

namespace engine::fetch {

int start(const std::string& url, const Limits& limits, const std::string& userAgent) {
  (void)userAgent;  // browsers send their own and do not let a page replace it
  const int id = gNextId++;
  spoton_fetch_start(id, url.c_str(), limits.connectSeconds * 1000.0, limits.totalSeconds * 1000.0,
                     static_cast<double>(limits.maxBodyBytes));
  return id;
}

// Hands a result over once. False means there is nothing to collect: the request is still running,
// was cancelled or was collected before.
bool poll(int id, Result& out) {
  auto it = gDone.find(id);
  if (it == gDone.end()) return false;
  out = std::move(it->second);
  gDone.erase(it);
  return true;
}

void cancel(int id) {
  spoton_fetch_cancel(id);
  // Covers a request that finished before the cancel and whose result was still waiting.
  gDone.erase(id);
}

}  // namespace engine::fetch
#endif
