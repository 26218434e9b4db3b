#pragma once
// Test-only TLS fixtures: certificate authorities and server certificates made at run time
// with OpenSSL, and a cpp-httplib HTTPS server on 127.0.0.1 that serves a few fixed routes.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
class Server;
}

#include "support/test_certificates.h"

namespace webtest {

using testing_support::makeCertificateAuthority;
using testing_support::makeServerCertificate;
using testing_support::PemPair;
using testing_support::RefusingPort;
using testing_support::TempDir;


// The certificates the web tests use: a CA the client trusts, a server certificate from it for
// 127.0.0.1 and localhost, and two that must be refused (another CA; another host name).
struct TestPki {
  TempDir dir;
  PemPair ca = makeCertificateAuthority(dir, "ca", "spoton test CA");
  PemPair otherCa = makeCertificateAuthority(dir, "other-ca", "some other CA");
  PemPair good = makeServerCertificate(dir, "good", ca, "IP:127.0.0.1,DNS:localhost");
  PemPair foreign = makeServerCertificate(dir, "foreign", otherCa, "IP:127.0.0.1,DNS:localhost");
  PemPair wrongName = makeServerCertificate(dir, "wrong-name", ca, "DNS:elsewhere.example");
};

// Keeps loopback requests off any proxy named in the environment.
void clearProxyEnvironment();

// Routes:
//   /hello                 200 "hello" (text/plain, so it may be sent compressed)
//   /status/500            500 "boom"
//   /slow                  answers only after release() or a few seconds
//   /bytes/<n>             n bytes with a Content-Length (application/octet-stream)
//   /chunked/<n>           n bytes, chunked, no length (application/octet-stream)
//   /gzip/<n>              n bytes of text/plain; compressed on the wire when asked for
//   /redirect?to=<url>     302 to the (percent-encoded) url
class LoopbackHttps {
 public:
  explicit LoopbackHttps(const PemPair& serverCertificate);
  ~LoopbackHttps();
  LoopbackHttps(const LoopbackHttps&) = delete;
  LoopbackHttps& operator=(const LoopbackHttps&) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0; }
  std::string url(const std::string& host, const std::string& pathAndQuery) const;
  // Lets every waiting /slow request answer.
  void release();

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

// A plain-HTTP server on 127.0.0.1: every GET answers 200 "plain in clear text", and the
// request targets (path and query) it was asked for are kept, to show what crossed unencrypted.
class LoopbackHttp {
 public:
  LoopbackHttp();
  ~LoopbackHttp();
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  bool running() const { return port_ > 0; }
  std::string url(const std::string& pathAndQuery) const;
  std::vector<std::string> targets();

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::vector<std::string> targets_;
};

// Percent-encodes everything but letters, digits and "-._~", for a URL inside a query.
std::string percentEncode(const std::string& text);

}  // namespace webtest
