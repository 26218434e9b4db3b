#pragma once
// Test-only TLS fixtures: certificate authorities and server certificates made at run time
// with OpenSSL, and a cpp-httplib HTTPS server on 127.0.0.1 that serves a few fixed routes.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace webtest {

// A scratch folder that is removed again with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A key and certificate written as PEM files.
struct PemPair {
  std::string certFile;
  std::string keyFile;
};

// A self-signed CA named `commonName`, written to `<dir>/<stem>.crt` and `.key`.
PemPair makeCertificateAuthority(const TempDir& dir, const std::string& stem, const std::string& commonName);

// A server certificate signed by `ca`, carrying `subjectAltNames` in OpenSSL's notation
// ("IP:127.0.0.1,DNS:localhost"), written to `<dir>/<stem>.crt` and `.key`.
PemPair makeServerCertificate(const TempDir& dir, const std::string& stem, const PemPair& ca,
                              const std::string& subjectAltNames);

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

// A TCP port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

}  // namespace webtest
