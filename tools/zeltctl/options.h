#pragma once
// zeltctl's options: the data directory, the updater's installation and key,
// and the hosts setting (GitHub web and API addresses, the GitLab server, an
// extra certificate authority), which only zeltctl and tests may change, and
// the Python runtime's download base and lock-file pin, for trying an install
// against a server on this computer.
#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"

namespace zelt::ctl {

struct Options {
  std::optional<std::filesystem::path> data_dir;
  AppConfig config;
  // --web-view: the shell runs in this process, so commands can open hidden web views.
  bool web_view = false;
  // Index of the first argument after the options.
  int rest = 1;
  // Why the options cannot be used; none when they can.
  std::optional<std::string> error;
};

// Reads the options at the front of the arguments; the first argument that is
// none of them ends them. An option that takes a value needs one, and an
// address option an https address.
Options parse_options(int argc, const char* const* argv);

}  // namespace zelt::ctl
