#pragma once
// One web request made through the WebClient. The client fills it in on the main thread while
// the frame loop pumps transfers; game code only reads it, usually from a routine:
//
//   auto request = world::system<WebClient>().get(url);
//   co_await request;                 // resumes in step 4 of the frame after the answer came
//   if (!request->succeeded()) Log::warning("Error: " + request->error());
//
// Once done() is true nothing changes any more.
#include <memory>
#include <string>

#include "platform/core/routine.h"

namespace engine {

class WebRequest {
 public:
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // The transfer has ended, one way or the other.
  bool done() const { return done_; }
  // Done, an answer came and its HTTP status was below 400.
  bool succeeded() const { return done_ && error_.empty(); }
  // The HTTP status of the answer; 0 when none came (transport error, offline, not done yet).
  int status() const { return status_; }
  // The answer's body as received (also kept for HTTP error statuses; empty on transport
  // errors and on an oversized body).
  const std::string& text() const { return body_; }
  // Empty on success; otherwise one sentence on what went wrong, with secrets redacted.
  const std::string& error() const { return error_; }
  // The URL with its secrets redacted: the form to log or show.
  const std::string& url() const { return displayUrl_; }

  // `co_await *request` in a routine waits until done(). The request must outlive the wait:
  // prefer `co_await request` on the shared pointer, which keeps it alive.
  RoutineAwaiter operator co_await() const {
    return until([this] { return done_; });
  }

 private:
  friend class WebClient;
  WebRequest() = default;

  bool done_ = false;
  int status_ = 0;
  std::string body_;
  std::string error_;
  std::string displayUrl_;
};

// `co_await request` on the shared pointer the client returned; holds the request until the
// wait ends.
inline RoutineAwaiter operator co_await(std::shared_ptr<WebRequest> request) {
  return until([request = std::move(request)] { return !request || request->done(); });
}

}  // namespace engine
