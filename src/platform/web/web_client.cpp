/*
 * Runs HTTP GETs without blocking, over curl's multi interface on the desktop and over fetch in a
 * browser. get() records the redacted URL, settles on the spot what needs no network (offline,
 * canned, bad URL) and otherwise adds a Transfer to the shared list. pump() later moves a finished
 * transfer's status and body or error into its WebRequest, marks it done and drops the transfer.
 * Caller and Transfer share the request, so a caller may let go of it early without harm to the
 * transfer.
 */
#include "platform/web/web_client.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/fetch_transport.h"
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/text/ascii.h"
#include "platform/web/redact_url.h"

#ifndef SPOTON_VERSION
// Must stay a string literal: the user agent is built by literal concatenation, giving
// "SpotOnParking/dev" when the build sets no version.
#define SPOTON_VERSION "dev"
#endif

namespace engine {
namespace {

// Bounds the list when nobody calls requestsSince(): get() drops the oldest record as soon as
// there are 1001.
constexpr size_t kMaxRecords = 1000;

#ifndef __EMSCRIPTEN__
// curl wants its global setup before any handle is made. get() calls this only on the live path,
// so a client used in Canned or Offline mode does not start curl.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#endif

// Just enough URL splitting to route a request: scheme, host and path. curl parses the URL
// again for the real transfer.
struct UrlParts {
  // Set last by splitUrl. An empty host still counts as valid, so get() tests for that separately.
  bool valid = false;
  std::string scheme;  // lower case
  std::string host;
  std::string path;    // "/" when the URL has none
};

// Works on positions in `url`: the scheme ends at "://", the authority at the first '/', '?' or
// '#', and the path at the query or fragment. From the authority "u:p@h:80" only "h" is kept as
// host.
UrlParts splitUrl(std::string_view url) {
  UrlParts p;
  size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return p;
  p.scheme = text::asciiLower(url.substr(0, sep));
  size_t start = sep + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  std::string_view authority = url.substr(start, end - start);
  // The last '@' is the one that counts, so an '@' inside the password goes away with it:
  // "u:p@q@h" leaves "h".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed host has colons of its own, so it cannot be cut at the last colon. In "[a:b]:80"
  // the bracket closes at 4, and three characters from position 1 give "a:b".
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    p.host = std::string(authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else {
    // Without a port rfind returns npos, which substr takes as "up to the end", so the whole
    // authority is the host.
    p.host = std::string(authority.substr(0, authority.rfind(':')));
  }
  // When a query follows the host directly, `end` already sits on the '?'. The path then comes out
  // empty and becomes "/", which is also the key a canned reply for such a URL needs.
  size_t pathEnd = url.find_first_of("?#", end);
  if (pathEnd == std::string_view::npos) pathEnd = url.size();
  p.path = std::string(url.substr(end, pathEnd - end));
  if (p.path.empty()) p.path = "/";
  p.valid = true;
  return p;
}

#ifndef __EMSCRIPTEN__
// Rounds to the nearest millisecond but never below 1, because curl reads a timeout of 0 as "use
// the default" or "no limit". 0.0004 s becomes 0.9, is cut to 0 and raised to 1.
long toMilliseconds(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0 + 0.5)); }
#endif

}  // namespace

const char* webModeName(WebMode mode) {
  switch (mode) {
    case WebMode::Live: return "live";
    case WebMode::Canned: return "canned";
    case WebMode::Offline: return "offline";
  }
  // Reached only by a value that is none of the enumerators.
  return "live";
}

// Exact and case-sensitive: "Live" gives nullopt. The names must stay the same as those
// webModeName() returns.
std::optional<WebMode> parseWebMode(std::string_view name) {
  if (name == "live") return WebMode::Live;
  if (name == "canned") return WebMode::Canned;
  if (name == "offline") return WebMode::Offline;
  return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// One live transfer: a fetch of the browser's, known by its id.
struct Transfer {
  int id = 0;
  std::shared_ptr<WebRequest> request;
  std::string rawUrl;  // kept to scrub it out of error texts
};
#else
// One live transfer. Owned by the client; curl's handle points back at it.
struct Transfer {
  // Freed by hand, as Transfer has no destructor: whoever drops a Transfer must first detach this
  // handle from the multi handle, if it was added, and clean it up.
  CURL* easy = nullptr;
  std::shared_ptr<WebRequest> request;
  std::string rawUrl;  // kept to scrub it out of curl's error texts
  std::string body;
  // Copied when the request starts, so a later setMaxBodyBytes() does not change the cap of a
  // running transfer.
  size_t maxBodyBytes = 0;
  // Set by onBody when it stops the transfer. curl itself then reports just a failed write, so
  // pump() needs this flag to name the real cause.
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};
#endif

struct WebClient::Impl {
#ifndef __EMSCRIPTEN__
  CURLM* multi = nullptr;
#endif
  // Held by pointer so that each Transfer keeps its address while the vector grows and shrinks;
  // curl keeps raw pointers to it and to its error buffer.
  std::vector<std::unique_ptr<Transfer>> transfers;
  WebMode mode = WebMode::Live;
  // Keyed by URL path. A queue that has been used up stays in the map, so a lookup must also check
  // for an empty queue.
  std::unordered_map<std::string, std::deque<CannedReply>> canned;
  std::deque<WebRequestRecord> records;
  std::string caFile;
  double connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
  double totalTimeoutSeconds = kDefaultTotalTimeoutSeconds;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;

  ~Impl() {
#ifdef __EMSCRIPTEN__
    for (auto& t : transfers) fetch::cancel(t->id);
#else
    // curl's order for taking things down: detach each easy handle, free it, and free the multi
    // handle only when none is left in it.
    for (auto& t : transfers) {
      if (multi) curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
    }
    if (multi) curl_multi_cleanup(multi);
#endif
  }
};

namespace {

#ifndef __EMSCRIPTEN__
// curl calls this from inside curl_multi_perform for each piece of the body. With a cap of 10 and
// 8 bytes held, 2 more are taken but 3 are refused whole, so the body never grows past the cap.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (t->body.size() + bytes > t->maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // anything other than `bytes` makes curl abort the transfer
  }
  t->body.append(data, bytes);
  return bytes;
}

std::string tooLargeText(size_t maxBodyBytes) {
  return "response body too large (more than " + std::to_string(maxBodyBytes) + " bytes)";
}
#endif

// curl's own texts are clear ("Operation timed out after 300 milliseconds ...", "SSL
// certificate problem: ..."), but some of them quote the URL, secrets and all.
std::string scrub(std::string text, const std::string& rawUrl, const std::string& displayUrl) {
  // An empty URL would be found at every position and the loop would not end.
  if (!rawUrl.empty()) {
    // The search goes on behind the inserted text. Where nothing was secret both forms are equal,
    // and searching from `at` again would find the same place forever.
    for (size_t at = text.find(rawUrl); at != std::string::npos; at = text.find(rawUrl, at + displayUrl.size()))
      text.replace(at, rawUrl.size(), displayUrl);
  }
  return redactText(text);
}

}  // namespace

WebClient::WebClient(Engine& engine) : WebClient() { (void)engine; }

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

// Runs before impl_ is destroyed. Callers may still hold these requests, and a routine waiting for
// done() would otherwise wait forever; ~Impl then releases the transfers.
WebClient::~WebClient() {
  for (auto& t : impl_->transfers) {
    WebRequest& r = *t->request;
    r.done_ = true;
    r.error_ = "request cancelled";
  }
}

void WebClient::setMode(WebMode mode) { impl_->mode = mode; }
WebMode WebClient::mode() const { return impl_->mode; }

// `path` has to match what splitUrl yields: no host, no query, and "/" for a URL without a path.
// Replies for one path are used in the order they were queued.
void WebClient::queueCannedReply(std::string path, CannedReply reply) {
  impl_->canned[std::move(path)].push_back(std::move(reply));
}

void WebClient::clearCannedReplies() { impl_->canned.clear(); }

std::vector<WebRequestRecord> WebClient::requestsSince() {
  std::vector<WebRequestRecord> out(std::make_move_iterator(impl_->records.begin()),
                                    std::make_move_iterator(impl_->records.end()));
  // Moving the records out leaves emptied entries behind, so they still have to be removed.
  impl_->records.clear();
  return out;
}

void WebClient::setCaFile(std::string path) { impl_->caFile = std::move(path); }
const std::string& WebClient::caFile() const { return impl_->caFile; }
void WebClient::setConnectTimeoutSeconds(double seconds) { impl_->connectTimeoutSeconds = seconds; }
void WebClient::setTotalTimeoutSeconds(double seconds) { impl_->totalTimeoutSeconds = seconds; }
void WebClient::setMaxBodyBytes(size_t bytes) { impl_->maxBodyBytes = bytes; }
size_t WebClient::inFlight() const { return impl_->transfers.size(); }

// The order of the checks matters. The request is recorded before anything can fail, and the
// canned branch comes before the scheme and host checks, which an unconfigured service would not
// pass.
std::shared_ptr<WebRequest> WebClient::get(std::string url) {
  // make_shared cannot reach the private constructor; this class can, as a friend.
  std::shared_ptr<WebRequest> request(new WebRequest());
  request->displayUrl_ = redactUrl(url);
  const std::string& shown = request->displayUrl_;

  impl_->records.push_back({"GET", shown});
  if (impl_->records.size() > kMaxRecords) impl_->records.pop_front();

  // Ends the request and returns it, so a check can simply `return fail(...)`. It leaves status_
  // and body_ alone, which is how a canned 404 keeps both.
  auto fail = [&](std::string error, LogLevel level) {
    request->done_ = true;
    request->error_ = scrub(std::move(error), url, shown);
    Log::write(level, "web: GET " + shown + " failed: " + request->error_);
    return request;
  };

  if (impl_->mode == WebMode::Offline) return fail("the network is switched off (web mode offline)", LogLevel::Warning);

  UrlParts parts = splitUrl(url);
  if (!parts.valid) return fail("not a valid URL", LogLevel::Error);

  if (impl_->mode == WebMode::Canned) {
    auto it = impl_->canned.find(parts.path);
    if (it == impl_->canned.end() || it->second.empty())
      return fail("no canned reply for " + parts.path, LogLevel::Warning);
    // Taken off the queue before it is looked at, so a reply that carries an error is used up too.
    CannedReply reply = std::move(it->second.front());
    it->second.pop_front();
    if (!reply.error.empty()) return fail(std::move(reply.error), LogLevel::Warning);
    request->status_ = reply.status;
    request->body_ = std::move(reply.body);
    if (reply.status >= 400) return fail("HTTP status " + std::to_string(reply.status), LogLevel::Warning);
    request->done_ = true;
    Log::info("web: GET " + shown + " answered " + std::to_string(reply.status) + " (canned, " +
              std::to_string(request->body_.size()) + " bytes)");
    return request;
  }

  if (parts.scheme != "https" && parts.scheme != "http")
    return fail("unsupported scheme \"" + parts.scheme + "\" (only http and https)", LogLevel::Error);
  if (parts.host.empty())
    return fail("the URL has no host (is the service's host configured?)", LogLevel::Error);

#ifdef __EMSCRIPTEN__
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->rawUrl = url;
  fetch::Limits limits;
  limits.connectSeconds = impl_->connectTimeoutSeconds;
  limits.totalSeconds = impl_->totalTimeoutSeconds;
  limits.maxBodyBytes = impl_->maxBodyBytes;
  t->id = fetch::start(url, limits, "SpotOnParking/" SPOTON_VERSION);
  impl_->transfers.push_back(std::move(t));
  return request;
#else
  initCurlOnce();
  if (!impl_->multi) impl_->multi = curl_multi_init();
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!impl_->multi || !t->easy) {
    // This Transfer is not in the list yet, so ~Impl would not free its handle.
    if (t->easy) curl_easy_cleanup(t->easy);
    return fail("could not set up a transfer", LogLevel::Error);
  }
  t->request = request;
  t->rawUrl = url;
  t->maxBodyBytes = impl_->maxBodyBytes;

  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->rawUrl.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is followed to https only: a plain hop would carry the query (the time
  // service's id and key) in clear text and let anyone on the way write the answer.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
  curl_easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // A fourth redirect ends the transfer with a curl error, which pump() reports like any other.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!impl_->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, impl_->caFile.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(impl_->connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMilliseconds(impl_->totalTimeoutSeconds));
  // A declared length over the cap is refused before any of the body is read; a chunked or
  // compressed body is counted as it arrives in onBody.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(impl_->maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "SpotOnParking/" SPOTON_VERSION);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // Lets pump() get from a finished handle back to its Transfer. The pointer stays good after the
  // move into the list, since only the ownership moves.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

  if (CURLMcode mc = curl_multi_add_handle(impl_->multi, e); mc != CURLM_OK) {
    curl_easy_cleanup(e);
    return fail(std::string("could not start the transfer: ") + curl_multi_strerror(mc), LogLevel::Error);
  }
  impl_->transfers.push_back(std::move(t));
  return request;
#endif
}

void WebClient::pump() {
#ifdef __EMSCRIPTEN__
  auto& list = impl_->transfers;
  // `i` advances only past transfers still running; erasing a finished one brings the next into
  // the same place.
  for (size_t i = 0; i < list.size();) {
    fetch::Result result;
    if (!fetch::poll(list[i]->id, result)) {
      ++i;
      continue;
    }
    Transfer& t = *list[i];
    WebRequest& r = *t.request;
    const std::string& shown = r.displayUrl_;
    r.status_ = result.status;
    std::string from = result.redirectedTo.empty() ? std::string() : redactUrl(result.redirectedTo);
    if (!result.error.empty()) {
      r.error_ = scrub(std::move(result.error), t.rawUrl, shown);
    } else if (!from.empty() && text::asciiLower(result.redirectedTo).rfind("https://", 0) != 0) {
      // As on the desktop, an answer that came over a plain hop is not taken.
      r.error_ = "redirected to " + from + ", which is not https; the answer is not used";
      // The error text already names the target, so the log line below must not add it again.
      from.clear();
    } else {
      r.body_ = std::move(result.body);
      if (r.status_ >= 400) r.error_ = "HTTP status " + std::to_string(r.status_);
    }
    r.done_ = true;
    if (r.error_.empty())
      Log::info("web: GET " + shown + " answered " + std::to_string(r.status_) + " (" + std::to_string(r.body_.size()) +
                " bytes" + (from.empty() ? "" : ", from " + from) + ")");
    else
      Log::warning("web: GET " + shown + " failed" + (from.empty() ? "" : " at " + from) + ": " + r.error_);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
#else
  if (!impl_->multi || impl_->transfers.empty()) return;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);

  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Handle and result are copied out now because the message is no longer valid once the handle
    // is removed from the multi handle.
    CURL* e = msg->easy_handle;
    CURLcode code = msg->data.result;
    Transfer* t = nullptr;
    curl_easy_getinfo(e, CURLINFO_PRIVATE, &t);
    if (!t) continue;

    WebRequest& r = *t->request;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = static_cast<int>(status);
    const std::string& shown = r.displayUrl_;
    // Where the answer really came from, when redirects were followed.
    std::string from;
    long redirects = 0;
    char* effective = nullptr;
    // The effective URL belongs to the handle, so the redacted copy has to be made before the
    // cleanup below. Without a redirect `from` stays empty and the log names just the requested
    // URL.
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects > 0 &&
        curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      from = redactUrl(effective);
    // Comes before the general error case: a transfer stopped by onBody also has a failing code,
    // but its text would say nothing about the size.
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error_ = tooLargeText(t->maxBodyBytes);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL && !from.empty()) {
      // curl stops at the refused hop, which is then the effective URL.
      r.error_ = "redirected to " + from + ", which is not https; the redirect was not followed";
      from.clear();
    } else if (code != CURLE_OK) {
      std::string text = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
      r.error_ = scrub(std::move(text), t->rawUrl, shown);
    } else {
      // Only a completed transfer hands over its body, so a caller never sees a partial one. An
      // HTTP error is a completed transfer for curl, hence the status check here.
      r.body_ = std::move(t->body);
      if (status >= 400) r.error_ = "HTTP status " + std::to_string(status);
    }
    r.done_ = true;
    if (r.error_.empty())
      Log::info("web: GET " + shown + " answered " + std::to_string(status) + " (" + std::to_string(r.body_.size()) +
                " bytes" + (from.empty() ? "" : ", from " + from) + ")");
    else
      Log::warning("web: GET " + shown + " failed" + (from.empty() ? "" : " at " + from) + ": " + r.error_);

    // The Transfer goes last, because the handle still points at its error buffer. `t` dangles
    // after the erase, and `r` may too if the caller has let go of the request.
    curl_multi_remove_handle(impl_->multi, e);
    curl_easy_cleanup(e);
    auto& list = impl_->transfers;
    list.erase(std::remove_if(list.begin(), list.end(), [t](const auto& p) { return p.get() == t; }), list.end());
  }
#endif
}

}  // namespace engine
