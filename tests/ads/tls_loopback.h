#pragma once
// A real TLS server on 127.0.0.1 for the advert services' tests, with its certificates made
// at run time by a test CA (OpenSSL). It answers one connection at a time with the reply set
// for the request's path: a status and body, optionally only after a delay.
//
// The certificate helpers follow tests/web's loopback fixture; the server is a few lines of
// plain OpenSSL so that this test program needs no library beyond the ones the engine links.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adstest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct PemPair {
  std::string certFile;
  std::string keyFile;
};

// A self-signed CA, written to <dir>/<stem>.crt and .key.
PemPair makeCertificateAuthority(const TempDir& dir, const std::string& stem, const std::string& commonName);
// A server certificate for `subjectAltNames` ("IP:127.0.0.1") signed by `ca`.
PemPair makeServerCertificate(const TempDir& dir, const std::string& stem, const PemPair& ca,
                              const std::string& subjectAltNames);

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

// A port on 127.0.0.1 that is bound but not listening: connections to it are refused.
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

}  // namespace adstest
