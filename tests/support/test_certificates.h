#pragma once
// A certificate authority of the test process and a server certificate it
// signed, made on first use with the `openssl` command and removed at exit.
// The server certificate names 127.0.0.1 and 127.0.0.2 as IP entries and as
// DNS entries, and localhost: libcurl matches the IP entries, while libgit2 on
// mbedTLS matches name entries only.
#include <filesystem>

namespace zelt::testing {

struct TestCertificates {
  std::filesystem::path ca_file;    // PEM: the authority clients trust
  std::filesystem::path cert_file;  // PEM: the server's certificate
  std::filesystem::path key_file;   // PEM: its private key
};

// Made once per process; throws std::runtime_error with openssl's output when
// they cannot be made.
const TestCertificates& test_certificates();

// A server certificate that signed itself, for the same names: no client
// trusts it, not even one given the test authority. `ca_file` is the
// certificate itself.
const TestCertificates& self_signed_certificate();

}  // namespace zelt::testing
