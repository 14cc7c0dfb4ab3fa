#pragma once
// A certificate authority of the test process and server certificates it
// signed, made on first use with the `openssl` command and removed at exit.
// The usual server certificate names 127.0.0.1 and 127.0.0.2 (and ::1) as IP
// entries and as DNS entries, and localhost; the IP-only one names the
// addresses as IP entries only, as an ordinary certificate for an address
// does; the other-names one names neither 127.0.0.1 nor ::1 at all; the
// common-name-only one names localhost in its subject alone.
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

// Signed by the same authority as test_certificates(), for IP:127.0.0.1,
// IP:127.0.0.2 and IP:::1 only (no DNS entry, a subject that names no address).
const TestCertificates& ip_only_certificate();

// Signed by the same authority, for DNS:localhost and IP:127.0.0.3 only: a
// server reached at 127.0.0.1 or ::1 holds a certificate made out for others.
const TestCertificates& other_names_certificate();

// Signed by the same authority, naming localhost only as its subject's common
// name, with no subject alternative name at all (as certificates once did).
const TestCertificates& common_name_only_certificate();

// A server certificate that signed itself, for the same names: no client
// trusts it, not even one given the test authority. `ca_file` is the
// certificate itself.
const TestCertificates& self_signed_certificate();

}  // namespace zelt::testing
