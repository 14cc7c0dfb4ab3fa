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
// digest the lock file must have); --web-view runs the shell in zeltctl (no
// window "main"), so that commands opening hidden web views work headless.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "ai/ort/runtime.h"
#include "core/core.h"
#include "zeltctl/options.h"
#include "zeltctl/session.h"
#include "zeltctl/web_view.h"

namespace {

int usage() {
  std::cerr << "usage: zeltctl [--data-dir DIR] [--install-dir DIR] [--update-key BASE64]\n"
               "               [--github-web URL] [--github-api URL] [--gitlab URL] [--ca-file FILE]\n"
               "               [--runtime-base URL] [--runtime-lock-sha256 HEX]\n"
               "               [--web-view] [call NAME JSON]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zelt::ai::ort::turn_off_runtime_telemetry();
  zelt::ctl::Options options = zelt::ctl::parse_options(argc, argv);
  if (options.error) {
    std::cerr << "zeltctl: " << *options.error << "\n";
    return usage();
  }
  const int i = options.rest;
  if (i != argc && !(std::strcmp(argv[i], "call") == 0 && (i + 3 == argc || i + 2 == argc))) return usage();
  auto work = [&](zelt::ctl::Session& session) {
    if (i == argc) return session.run_lines(std::cin, std::cout);
    return session.call(argv[i + 1], i + 3 == argc ? argv[i + 2] : "{}", std::cout) ? 0 : 1;
  };
  if (options.web_view) return zelt::ctl::run_with_web_view(options.data_dir, std::move(options.config), work);
  zelt::ctl::Session session(options.data_dir, std::move(options.config));
  return work(session);
}
