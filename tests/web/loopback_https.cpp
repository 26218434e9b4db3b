#include "loopback_https.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace webtest {
namespace {

// The route patterns capture digits alone, so stoull fails only on a number too large for it, by
// throwing.
size_t sizeFromPath(const httplib::Request& req) { return static_cast<size_t>(std::stoull(req.matches[1].str())); }

}  // namespace

LoopbackHttps::LoopbackHttps(const PemPair& serverCertificate)
    : server_(std::make_unique<httplib::SSLServer>(serverCertificate.certFile.c_str(),
                                                   serverCertificate.keyFile.c_str())) {
  httplib::SSLServer& s = *server_;
  // With an unusable certificate or key, port_ stays -1, running() is false and no thread is
  // started.
  if (!s.is_valid()) return;
  s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  s.Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("boom", "text/plain");
  });
  s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    // The predicate lets a request that arrives after release() answer at once. The three-second
    // limit keeps a handler from waiting forever when nobody releases it.
    released_.wait_for(lock, std::chrono::seconds(3), [this] { return isReleased_; });
    res.set_content("late", "text/plain");
  });
  s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(sizeFromPath(req), 'b'), "application/octet-stream");
  });
  s.Get(R"(/gzip/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(sizeFromPath(req), 'g'), "text/plain");
  });
  s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    size_t total = sizeFromPath(req);
    // total is captured by value because the provider runs after the handler has returned. For
    // 20000 bytes it sends 16384 at offset 0, then 3616 at offset 16384, and calls done(); for 0
    // it writes nothing and finishes directly.
    res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
      std::string chunk(std::min<size_t>(16 * 1024, total - offset), 'c');
      if (!chunk.empty()) sink.write(chunk.data(), chunk.size());
      if (offset + chunk.size() >= total) sink.done();
      return true;
    });
  });
  s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("to"), 302);
  });
  // Binding before the thread starts means port_ is settled before url() can be called.
  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib's stop() does nothing until the accept loop is running, so a server stopped too
  // soon would never return from listen: wait for the loop before handing the server out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!server_->is_running()) port_ = -1;
}

LoopbackHttps::~LoopbackHttps() {
  // Comes before stop(): a handler still waiting in /slow would otherwise hold up the shutdown
  // until its time limit.
  release();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttps::url(const std::string& host, const std::string& pathAndQuery) const {
  return "https://" + host + ":" + std::to_string(port_) + pathAndQuery;
}

void LoopbackHttps::release() {
  {
    // Setting the flag under the lock closes the gap between a waiter's check and its sleep, where
    // a notification would be lost. Nothing sets it back, so /slow stays quick from then on.
    std::lock_guard lock(mutex_);
    isReleased_ = true;
  }
  released_.notify_all();
}

LoopbackHttp::LoopbackHttp() : server_(std::make_unique<httplib::Server>()) {
  httplib::Server& s = *server_;
  s.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    {
      // The target is stored before the answer goes out, so a client that has its reply will find
      // the request in targets().
      std::lock_guard lock(mutex_);
      targets_.push_back(req.target);
    }
    res.set_content("plain in clear text", "text/plain");
  });
  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!server_->is_running()) port_ = -1;
}

LoopbackHttp::~LoopbackHttp() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttp::url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::vector<std::string> LoopbackHttp::targets() {
  // Hands back a copy made under the lock, as a handler may append while the caller reads.
  std::lock_guard lock(mutex_);
  return targets_;
}

std::string percentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters for bytes from 0x80 up: a negative char would be invalid for isalnum
  // and would index before the hex table. '&' is 0x26 and becomes %26.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// unsetenv changes the whole process, so call this before starting threads that may read the
// environment.
void clearProxyEnvironment() {
  for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(v);
}

}  // namespace webtest
