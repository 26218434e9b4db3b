#pragma once
// A real TLS server on 127.0.0.1 for the advert services' tests, with its certificates made
// at run time by a test CA (OpenSSL). It answers one connection at a time with the reply set
// for the request's path: a status and body, optionally only after a delay.
//
// The certificates come from tests/support; the server is a few lines of plain OpenSSL so that
// this test program needs no library beyond the ones the engine links.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_certificates.h"

namespace adstest {

using testing_support::makeCertificateAuthority;
using testing_support::makeServerCertificate;
using testing_support::PemPair;
using testing_support::RefusingPort;
using testing_support::TempDir;


class TlsLoopbackServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    double delaySeconds = 0;  // waits this long (or until the server stops) before answering
  };

  explicit TlsLoopbackServer(const PemPair& serverCertificate);
  ~TlsLoopbackServer();
  TlsLoopbackServer(const TlsLoopbackServer&) = delete;
  TlsLoopbackServer& operator=(const TlsLoopbackServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // "127.0.0.1:<port>", the form the service settings take.
  std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

  // The reply for requests whose path (without the query) is `path`; others get 404.
  void setReply(const std::string& path, Reply reply);
  // Request targets (path and query) received so far.
  std::vector<std::string> targets();

 private:
  void run();
  void serve(int client);

  void* ctx_ = nullptr;  // SSL_CTX
  int listenFd_ = -1;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> targets_;
};

}  // namespace adstest
