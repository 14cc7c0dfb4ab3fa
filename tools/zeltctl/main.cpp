// zeltctl: dispatches commands to the same core as the window, without one.
//
//   zeltctl [--data-dir DIR] call NAME JSON   one command; prints "ok <json>" or "err <text>"
//   zeltctl [--data-dir DIR]                  one "NAME JSON" per line from standard input,
//                                             answered line by line in one process
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/core.h"
#include "zeltctl/session.h"

namespace {

int usage() {
  std::cerr << "usage: zeltctl [--data-dir DIR] [call NAME JSON]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> data_dir;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      data_dir = argv[++i];
    } else {
      break;
    }
  }
  zelt::ctl::Session session(data_dir);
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
