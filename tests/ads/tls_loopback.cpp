/*
 * Runs a small HTTPS server for the tests on a thread of its own. The constructor loads the
 * certificate, binds a loopback port and starts the thread last; if a step fails it returns early,
 * port_ stays negative and running() is false. The loop serves one client at a time and picks the
 * reply by the request's path. Replies, received targets and the stop flag are shared with the
 * test's thread under one mutex. The destructor sets the flag, wakes a delayed answer and joins
 * the thread before it releases the socket and the context.
 */
#include "tls_loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace adstest {
namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

// ---- server ----------------------------------------------------------------------------------

TlsLoopbackServer::TlsLoopbackServer(const PemPair& serverCertificate) {
  // A client that gave up has closed its end; writing the late answer must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return;
  ctx_ = ctx;
  if (SSL_CTX_use_certificate_file(ctx, serverCertificate.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, serverCertificate.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    return;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return;
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays 0, so the system picks a free one, and getsockname reads back which. Parallel
  // test runs therefore do not collide on a fixed number.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
}

TlsLoopbackServer::~TlsLoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void TlsLoopbackServer::setReply(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<std::string> TlsLoopbackServer::targets() {
  std::lock_guard lock(mutex_);
  return targets_;
}

void TlsLoopbackServer::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd p{listenFd_, POLLIN, 0};
    // Waits at most 50 ms so that stop_ is looked at again soon; a plain blocking accept would
    // keep the destructor's join waiting for a client.
    if (::poll(&p, 1, 50) <= 0) continue;
    int client = ::accept(listenFd_, nullptr, nullptr);
    if (client < 0) continue;
    timeval tv{2, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    serve(client);
    ::close(client);
  }
}

void TlsLoopbackServer::serve(int client) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, client);
  // A client that rejects the certificate ends up here. Clearing the thread's OpenSSL error queue
  // keeps old errors from confusing the next connection.
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    ERR_clear_error();
    return;
  }
  std::string request;
  char buf[4096];
  // The head may arrive in several reads, so this collects until the blank line, a closed or
  // timed-out connection, or the size cap.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
  }
  // "GET <target> HTTP/1.1"
  std::string target;
  if (size_t sp = request.find(' '); sp != std::string::npos) {
    size_t end = request.find(' ', sp + 1);
    if (end != std::string::npos) target = request.substr(sp + 1, end - sp - 1);
  }
  const std::string path = target.substr(0, target.find('?'));

  Reply reply{404, "not here"};
  {
    // The wait releases the mutex, so setReply, targets and the destructor are not held up by a
    // delayed answer. The reply is a copy, so a later setReply does not change it.
    std::unique_lock lock(mutex_);
    targets_.push_back(target);
    if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
    if (reply.delaySeconds > 0)
      stopped_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stop_; });
    if (stop_ && reply.delaySeconds > 0) reply.body.clear();
  }
  const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) +
                           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  const std::string response = head + reply.body;
  SSL_write(ssl, response.data(), static_cast<int>(response.size()));
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ERR_clear_error();
}

}  // namespace adstest
