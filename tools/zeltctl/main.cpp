// zeltctl: dispatches commands to the same core as the window, without one.
//
//   zeltctl [OPTIONS] call NAME JSON   one command; prints "ok <json>" or "err <text>"
//   zeltctl [OPTIONS]                  one "NAME JSON" per line from standard input,
//                                      answered line by line in one process
//
// Options: --data-dir DIR (the application-data directory), and for trying the
// self-updater: --install-dir DIR (the installation to update) and
// --update-key BASE64 (the minisign public-key file that packages must be signed with).
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/core.h"
#include "zeltctl/session.h"

namespace {

int usage() {
  std::cerr << "usage: zeltctl [--data-dir DIR] [--install-dir DIR] [--update-key BASE64] [call NAME JSON]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> data_dir;
  zelt::AppConfig config;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      data_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--install-dir") == 0 && i + 1 < argc) {
      config.updater.install_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--update-key") == 0 && i + 1 < argc) {
      config.updater.pubkey = argv[++i];
    } else {
      break;
    }
  }
  zelt::ctl::Session session(data_dir, std::move(config));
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
