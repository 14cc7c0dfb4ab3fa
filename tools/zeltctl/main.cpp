// zeltctl: dispatches commands to the same core as the window, without one.
//
//   zeltctl [OPTIONS] call NAME [JSON]   one command; prints "ok <json>" or "err <text>"
//   zeltctl [OPTIONS]                    one "NAME JSON" per line from standard input,
//                                        answered line by line in one process
//   zeltctl commands [--json]            the commands (with their keys as JSON)
//   zeltctl help [NAME], --help          usage, or a command's reference entry
//   zeltctl --version
//
// Options (usage.cpp tells them): --data-dir DIR (the application-data
// directory); for trying the self-updater: --install-dir DIR and --update-key
// BASE64; for pointing the git sync at other servers (tests, a local GitHub or
// GitLab): --github-web URL, --github-api URL, --gitlab URL (https addresses)
// and --ca-file FILE; for trying the Python runtime's install: --runtime-base
// URL and --runtime-lock-sha256 HEX; --web-view runs the shell in zeltctl (no
// window "main"), so that commands opening hidden web views work headless.
// Help, the list and the version go to standard output with status 0; a usage
// error names the word it did not understand on standard error, with status 2.
#include <algorithm>
#include <iostream>
#include <string>

#include "ai/ort/runtime.h"
#include "command_table/command_descriptions.h"
#include "command_table/command_table.h"
#include "core/config.h"
#include "core/core.h"
#include "zeltctl/command_line.h"
#include "zeltctl/options.h"
#include "zeltctl/reference.h"
#include "zeltctl/session.h"
#include "zeltctl/usage.h"
#include "zeltctl/web_view.h"

namespace {

int usage_error(const std::string& sentence) {
  std::cerr << "zeltctl: " << sentence << "\n" << zelt::ctl::usage_synopsis() << "Try 'zeltctl --help' for more.\n";
  return 2;
}

int list_commands(bool json) {
  if (json) {
    std::cout << zelt::dump_pretty(zelt::describe_commands()) << "\n";
    return 0;
  }
  std::size_t width = 0;
  for (const auto& entry : zelt::command_table()) width = std::max(width, entry.name.size());
  for (const auto& entry : zelt::command_table()) {
    std::string line(entry.name);
    line.resize(width + 2, ' ');
    line += zelt::ctl::reference_summary(entry.name);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << "\n";
  }
  return 0;
}

int help(const std::string& name) {
  if (name.empty()) {
    std::cout << zelt::ctl::usage_text();
    return 0;
  }
  auto entry = zelt::ctl::reference_entry(name);
  if (!entry) return usage_error("no command is named '" + name + "' (zeltctl commands lists them)");
  std::cout << *entry << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zelt::ai::ort::turn_off_runtime_telemetry();
  zelt::ctl::Options options = zelt::ctl::parse_options(argc, argv);
  if (options.error) return usage_error(*options.error);
  const zelt::ctl::Request request = zelt::ctl::read_request(argc, argv, options.rest);
  if (request.error) return usage_error(*request.error);
  using Action = zelt::ctl::Request::Action;
  switch (request.action) {
    case Action::Version: std::cout << "zeltctl " << zelt::AppConfig().version << "\n"; return 0;
    case Action::Help: return help(request.name);
    case Action::ListCommands: return list_commands(request.json);
    case Action::Call:
    case Action::Lines: break;
  }
  auto work = [&](zelt::ctl::Session& session) {
    if (request.action == Action::Lines) return session.run_lines(std::cin, std::cout);
    return session.call(request.name, request.payload, std::cout) ? 0 : 1;
  };
  if (options.web_view) return zelt::ctl::run_with_web_view(options.data_dir, std::move(options.config), work);
  zelt::ctl::Session session(options.data_dir, std::move(options.config));
  return work(session);
}
