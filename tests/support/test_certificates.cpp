/*
 * Makes short-lived P-256 certificates with OpenSSL and reserves a loopback port for connection
 * failures. A CA is made first and written to PEM files; the server certificate then reads that
 * pair back and is signed with its key. Both go through the same steps: generate a key, fill in
 * the certificate, add extensions, sign, write. Failures that are checked throw
 * std::runtime_error, which ends the test's setup.
 */
#include "test_certificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace testing_support {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

// The context supplies both certificates, because values such as "hash" or "keyid:always" are
// computed from the subject or the issuer. For a self-signed certificate pass the same one twice.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_EXTENSION_free(ext);
}

Cert newCertificate(EVP_PKEY* key, const std::string& commonName) {
  // Shared by all certificates of the process, so no two made in one run carry the same serial
  // number.
  static long serial = 1;
  Cert cert(X509_new());
  // The field counts from zero: 2 means X.509 version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // Starts an hour in the past, so a slightly slow clock does not see a certificate that is not
  // valid yet.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  return cert;
}

void writePem(const PemPair& files, X509* cert, EVP_PKEY* key) {
  BIO* c = BIO_new_file(files.certFile.c_str(), "w");
  check(c && PEM_write_bio_X509(c, cert) == 1, "writing the certificate");
  BIO_free(c);
  BIO* k = BIO_new_file(files.keyFile.c_str(), "w");
  check(k && PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing the key");
  BIO_free(k);
}

Key readKey(const std::string& file) {
  BIO* b = BIO_new_file(file.c_str(), "r");
  check(b != nullptr, "opening the CA key");
  Key key(PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr));
  BIO_free(b);
  check(key != nullptr, "reading the CA key");
  return key;
}

Cert readCert(const std::string& file) {
  BIO* b = BIO_new_file(file.c_str(), "r");
  check(b != nullptr, "opening the CA certificate");
  Cert cert(PEM_read_bio_X509(b, nullptr, nullptr, nullptr));
  BIO_free(b);
  check(cert != nullptr, "reading the CA certificate");
  return cert;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "spoton-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("could not make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor must not let an
  // exception out.
  std::filesystem::remove_all(path_, ignored);
}

PemPair makeCertificateAuthority(const TempDir& dir, const std::string& stem, const std::string& commonName) {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  Cert cert = newCertificate(key.get(), commonName);
  // Issuer and subject are the same name, and the key signs its own certificate.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Hashes the public key that newCertificate() has already set. Server certificates refer to this
  // identifier.
  addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the names and extensions. X509_sign returns
  // the signature's length, or 0 on failure.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
  PemPair out{dir.file(stem + ".crt"), dir.file(stem + ".key")};
  writePem(out, cert.get(), key.get());
  return out;
}

PemPair makeServerCertificate(const TempDir& dir, const std::string& stem, const PemPair& ca,
                              const std::string& subjectAltNames) {
  Cert caCert = readCert(ca.certFile);
  Key caKey = readKey(ca.keyFile);
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  Cert cert = newCertificate(key.get(), "spoton test server");
  X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
  addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), caCert.get(), NID_subject_alt_name, subjectAltNames.c_str());
  // Copies the key identifier of the CA certificate, and "always" makes this fail if the CA has
  // none.
  addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
  // Signed with the CA's key, while the certificate carries the server's own public key.
  check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "signing");
  PemPair out{dir.file(stem + ".crt"), dir.file(stem + ".key")};
  writePem(out, cert.get(), key.get());
  return out;
}

RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname then reports which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("could not reserve a local port");
  port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  // The socket stays open for the object's lifetime, which keeps others from taking the port.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace testing_support
