#pragma once
// Web requests in a browser (web build only): GET through the browser's fetch, with the same
// limits as the desktop's transfers. "Connect" is the wait for the answer's head; the total
// covers the body too; a body over the cap (declared or counted as it arrives) ends the request.
// Nothing blocks: start() returns at once and poll() reports the end on a later frame.
// The browser follows redirects itself (on an https page it refuses plain-http hops as mixed
// content); the client refuses an answer whose last hop was not https.
#include <cstddef>
#include <string>

namespace engine::fetch {

struct Limits {
  double connectSeconds = 5;
  double totalSeconds = 15;
  size_t maxBodyBytes = 1024 * 1024;
};

struct Result {
  int status = 0;
  std::string body;
  std::string error;  // empty: the transfer finished (any status)
  std::string redirectedTo;  // where the answer came from, when the browser followed redirects
};

// Starts a GET; the id names it for poll() and cancel().
int start(const std::string& url, const Limits& limits, const std::string& userAgent);
// True once the request has ended; fills `out` and forgets the request.
bool poll(int id, Result& out);
// Aborts it and forgets it.
void cancel(int id);

}  // namespace engine::fetch
