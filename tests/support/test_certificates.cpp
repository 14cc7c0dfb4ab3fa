/*
 * Makes test certificates by running the openssl command in temporary folders and keeps them in
 * function-local statics until the process ends. test_certificates creates the authority and the
 * usual server pair. The other signed pairs go through authority_pair, which asks
 * test_certificates for the authority first and signs with its key. The self-signed certificate is
 * made on its own. Each static has a mutex that is held while openssl runs, so concurrent first
 * callers wait and then share the same files.
 */
#include "support/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/test_core.h"

namespace zelt::testing {

namespace {

// The command goes through the shell, so `arguments` must quote its own values and no path may
// contain a single quote. Changing into `dir` first lets callers use bare file names. Each run
// overwrites the log, which is read back for the exception when the exit status is not zero.
void run_openssl(const std::filesystem::path& dir, const std::string& arguments) {
  const std::filesystem::path log = dir / "openssl.log";
  const std::string command = "cd '" + dir.string() + "' && openssl " + arguments + " >'" + log.string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::ifstream in(log);
    std::stringstream out;
    out << in.rdbuf();
    throw std::runtime_error("openssl " + arguments + " failed: " + out.str());
  }
}

// Ties the paths to the folder that holds them: the files exist as long as this object does.
struct Made {
  TempDir dir;
  TestCertificates files;
};

// -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase.
constexpr const char* kServerKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// A server pair in `dir` named `stem`, signed by the authority in `ca_dir`
// (ca.pem, ca.key), for these subject alternative names (empty: none at all).
TestCertificates sign_server_pair(const std::filesystem::path& dir, const std::filesystem::path& ca_dir,
                                  const std::string& stem, const std::string& subject, const std::string& names) {
  {
    // The inner block closes the stream, which flushes the file before openssl reads it.
    std::ofstream ext(dir / (stem + ".ext"));
    ext << "basicConstraints=critical,CA:FALSE\n"
           "keyUsage=critical,digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n";
    if (!names.empty()) ext << "subjectAltName=" << names << "\n";
  }
  run_openssl(dir, std::string("req ") + kServerKey + " -subj '" + subject + "' -keyout " + stem + ".key -out " +
                       stem + ".csr");
  // The extensions come from the .ext file at signing time; the request made above carries just
  // the subject and the public key.
  run_openssl(dir, "x509 -req -in " + stem + ".csr -CA '" + (ca_dir / "ca.pem").string() + "' -CAkey '" +
                       (ca_dir / "ca.key").string() + "' -CAcreateserial -days 2 -extfile " + stem + ".ext -out " +
                       stem + ".pem");
  return TestCertificates{ca_dir / "ca.pem", dir / (stem + ".pem"), dir / (stem + ".key")};
}

std::unique_ptr<Made> make_certificates() {
  auto made = std::make_unique<Made>();
  const auto& dir = made->dir.path();
  run_openssl(dir, std::string("req -x509 ") + kServerKey + " -days 2 -subj '/CN=Zelt test authority' -keyout ca.key -out ca.pem" +
                       " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
  // The authority's folder doubles as the server pair's, hence `dir` twice.
  made->files = sign_server_pair(dir, dir, "server", "/CN=127.0.0.1",
                                 "IP:127.0.0.1,IP:127.0.0.2,IP:::1,DNS:127.0.0.1,DNS:127.0.0.2,DNS:localhost");
  return made;
}

// Another server pair of the test authority, made once per process.
const TestCertificates& authority_pair(const std::string& stem, const std::string& subject, const std::string& names) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Made>> made;
  std::lock_guard lock(mutex);
  // The stem alone is the key: subject and names count on the first call for a stem and are
  // ignored afterwards, so each stem must stand for one combination.
  auto& slot = made[stem];
  if (!slot) {
    const TestCertificates& authority = test_certificates();
    slot = std::make_unique<Made>();
    slot->files = sign_server_pair(slot->dir.path(), authority.ca_file.parent_path(), stem, subject, names);
  }
  return slot->files;
}

std::unique_ptr<Made> make_self_signed() {
  auto made = std::make_unique<Made>();
  const auto& dir = made->dir.path();
  run_openssl(dir,
              "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=127.0.0.1'"
              " -addext subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:localhost -keyout self.key -out self.pem");
  // The certificate is its own issuer, so the same file serves as authority and as server
  // certificate.
  made->files = TestCertificates{dir / "self.pem", dir / "self.pem", dir / "self.key"};
  return made;
}

}  // namespace

const TestCertificates& ip_only_certificate() {
  return authority_pair("ip-only", "/O=Zelt tests/CN=Zelt test server", "IP:127.0.0.1,IP:127.0.0.2,IP:::1");
}

const TestCertificates& other_names_certificate() {
  return authority_pair("other-names", "/CN=localhost", "DNS:localhost,IP:127.0.0.3");
}

const TestCertificates& common_name_only_certificate() {
  // Empty names make sign_server_pair leave out the subjectAltName line.
  return authority_pair("common-name-only", "/CN=localhost", "");
}

const TestCertificates& self_signed_certificate() {
  static std::mutex mutex;
  static std::unique_ptr<Made> made;
  std::lock_guard lock(mutex);
  if (!made) made = make_self_signed();
  return made->files;
}

const TestCertificates& test_certificates() {
  // Kept until the process ends, when the folder goes with it.
  static std::mutex mutex;
  static std::unique_ptr<Made> made;
  std::lock_guard lock(mutex);
  // If making them throws, `made` stays null and the next call tries again.
  if (!made) made = make_certificates();
  return made->files;
}

}  // namespace zelt::testing
