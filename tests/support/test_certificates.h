#pragma once
// Certificates for tests that need real TLS: a CA and server certificates made at run time with
// OpenSSL, written as PEM files into a scratch folder; and a loopback port that refuses
// connections.
#include <string>

namespace testing_support {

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

}  // namespace testing_support
