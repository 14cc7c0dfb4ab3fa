#include "support/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/test_core.h"

namespace zelt::testing {

namespace {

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

struct Made {
  TempDir dir;
  TestCertificates files;
};

std::unique_ptr<Made> make_certificates() {
  auto made = std::make_unique<Made>();
  const auto& dir = made->dir.path();
  {
    std::ofstream ext(dir / "server.ext");
    ext << "basicConstraints=critical,CA:FALSE\n"
           "keyUsage=critical,digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n"
           "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:127.0.0.1,DNS:127.0.0.2,DNS:localhost\n";
  }
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run_openssl(dir, "req -x509 " + ec + " -days 2 -subj '/CN=Zelt test authority' -keyout ca.key -out ca.pem" +
                       " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
  run_openssl(dir, "req " + ec + " -subj '/CN=127.0.0.1' -keyout server.key -out server.csr");
  run_openssl(dir,
              "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext "
              "-out server.pem");
  made->files = TestCertificates{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  return made;
}

std::unique_ptr<Made> make_self_signed() {
  auto made = std::make_unique<Made>();
  const auto& dir = made->dir.path();
  run_openssl(dir,
              "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=127.0.0.1'"
              " -addext subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:localhost -keyout self.key -out self.pem");
  made->files = TestCertificates{dir / "self.pem", dir / "self.pem", dir / "self.key"};
  return made;
}

}  // namespace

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
  if (!made) made = make_certificates();
  return made->files;
}

}  // namespace zelt::testing
