#pragma once
// Web requests for the game: HTTPS (and HTTP) GET with a text answer, on libcurl's multi
// interface. Transfers advance only when the client is pumped, which the engine does in step 5
// of every frame (lateFrame); pumping never blocks, so a slow or dead service cannot stall a
// frame. Everything happens on the main thread.
//
// Safety rules that hold in every mode:
// - TLS peer and host verification are always on; only the CA bundle can be chosen.
// - A transfer is cut off after the connect timeout (5 s), the total timeout (15 s) or when
//   its body passes the size cap (1 MiB); each ends the request with an error text.
// - Every URL that is logged or handed out for display is redacted (see redact_url.h).
//
// Modes (automation `web_mode`):
//   Live     real transfers.
//   Canned   no network: a request takes the next reply queued for its URL's path
//            (automation `web_reply`), or fails at once when none is queued. The host part of
//            the URL is not looked at, so canned replies work with no service configured.
//   Offline  every request fails at once.
// In Live mode a URL with an empty host (an unconfigured service) fails at once with a logged
// error instead of reaching curl.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/web/web_request.h"

namespace engine {

enum class WebMode { Live, Canned, Offline };

const char* webModeName(WebMode mode);                     // "live", "canned", "offline"
std::optional<WebMode> parseWebMode(std::string_view name);

// A queued answer for Canned mode. With `error` set the request fails with that text (a
// transport error); otherwise it gets `status` and `body` (a status of 400 or more fails
// like a live HTTP error, with the body kept).
struct CannedReply {
  int status = 200;
  std::string body;
  std::string error;
};

// One request as the automation interface lists it; the URL is redacted.
struct WebRequestRecord {
  std::string method;
  std::string url;
};

class WebClient : public EngineSystem {
 public:
  static constexpr double kDefaultConnectTimeoutSeconds = 5;
  static constexpr double kDefaultTotalTimeoutSeconds = 15;
  static constexpr size_t kDefaultMaxBodyBytes = 1024 * 1024;

  // As an engine system: `engine.system<WebClient>()`, pumped in lateFrame.
  explicit WebClient(Engine& engine);
  // Without an engine: the owner calls pump() itself (tools and tests).
  WebClient();
  // Requests still in flight end with the error "request cancelled".
  ~WebClient() override;
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Starts a GET. Never null; the request may already be done (offline, canned, bad URL).
  std::shared_ptr<WebRequest> get(std::string url);

  // Advances every transfer as far as it can go without waiting and completes the finished
  // ones. Cheap when nothing is in flight.
  void pump();
  void lateFrame() override { pump(); }
  // Late among the systems of step 5, so a request started earlier in the frame gets its
  // first push in the same frame.
  int order() const override { return 100; }

  // Live transfers not finished yet.
  size_t inFlight() const;

  void setMode(WebMode mode);
  WebMode mode() const;
  // Appends to the queue of `path` (for example "/getIp"); used in Canned mode.
  void queueCannedReply(std::string path, CannedReply reply);
  void clearCannedReplies();

  // The requests made since the last call (in every mode), oldest first. Keeps at most the
  // latest 1000 between calls.
  std::vector<WebRequestRecord> requestsSince();

  // CA bundle (PEM file) for verifying servers; empty: the system's default bundle. Applies to
  // requests started afterwards.
  void setCaFile(std::string path);
  const std::string& caFile() const;

  // Limits for requests started afterwards. Tests shorten them; the game keeps the defaults.
  void setConnectTimeoutSeconds(double seconds);
  void setTotalTimeoutSeconds(double seconds);
  void setMaxBodyBytes(size_t bytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
