// zeltctl: dispatches commands to the same core as the window, without one.
//
//   zeltctl [OPTIONS] call NAME JSON   one command; prints "ok <json>" or "err <text>"
//   zeltctl [OPTIONS]                  one "NAME JSON" per line from standard input,
//                                      answered line by line in one process
//
// Options: --data-dir DIR (the application-data directory); for trying the
// self-updater: --install-dir DIR (the installation to update) and
// --update-key BASE64 (the minisign public-key file that packages must be signed
// with); for pointing the git sync at other servers (tests, a local GitHub or
// GitLab): --github-web URL, --github-api URL, --gitlab URL (https addresses) and
// --ca-file FILE (a certificate authority trusted for them as well); for trying
// the Python runtime's install: --runtime-base URL (where its files are
// published; http only on this computer) and --runtime-lock-sha256 HEX (the
// digest the lock file must have).
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/core.h"
#include "zeltctl/options.h"
#include "zeltctl/session.h"

namespace {

int usage() {
  std::cerr << "usage: zeltctl [--data-dir DIR] [--install-dir DIR] [--update-key BASE64]\n"
               "               [--github-web URL] [--github-api URL] [--gitlab URL] [--ca-file FILE]\n"
               "               [--runtime-base URL] [--runtime-lock-sha256 HEX]\n"
               "               [call NAME JSON]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zelt::ctl::Options options = zelt::ctl::parse_options(argc, argv);
  if (options.error) {
    std::cerr << "zeltctl: " << *options.error << "\n";
    return usage();
  }
  const int i = options.rest;
  zelt::ctl::Session session(options.data_dir, std::move(options.config));
  if (i == argc) return session.run_lines(std::cin, std::cout);
  if (std::strcmp(argv[i], "call") == 0 && i + 3 == argc) {
    bool ok = session.call(argv[i + 1], argv[i + 2], std::cout);
    return ok ? 0 : 1;
  }
  if (std::strcmp(argv[i], "call") == 0 && i + 2 == argc) {
    bool ok = session.call(argv[i + 1], "{}", std::cout);
    return ok ? 0 : 1;
  }
  return usage();
}
