/*
 * Turns command names and JSON payloads into answer lines, from single calls or from an input
 * stream. Both ways go through call(), which prepares the data directory before the first command
 * and then runs each one on the same core. A failed preparation becomes the answer to every
 * command.
 */
#include "zeltctl/session.h"

#include <iostream>
#include <string>

#include "core/error.h"
#include "command_table/calls.h"
#include "program/program_core.h"
#include "seed/setup.h"

namespace zelt::ctl {

Session::Session(std::optional<std::filesystem::path> data_dir, AppConfig config,
                 std::shared_ptr<platform::HiddenWindows> windows)
    : core_(program::make_core(std::move(data_dir), channels_, std::move(config), std::move(windows))) {}

const std::optional<std::string>& Session::setup_failure() {
  if (!set_up_) {
    // Set before the attempt, so a failure is kept and reported again rather than the set-up being
    // retried.
    set_up_ = true;
    try {
      setup_app(*core_);
    } catch (...) {
      setup_failure_ = "Failed to setup app: " + to_app_error(std::current_exception()).display();
      std::cerr << *setup_failure_ << std::endl;
    }
  }
  return setup_failure_;
}

bool Session::call(std::string_view name, std::string_view payload, std::ostream& out) {
  if (const auto& failure = setup_failure()) {
    out << "err " << dump_compact(Json(*failure)) << std::endl;
    return false;
  }
  // Attached before the command runs, so its channel messages come out ahead of the answer line.
  channels_->print_to(&out);
  Answer answer = call_text(*core_, name, payload);
  channels_->print_to(nullptr);
  out << (answer.ok ? "ok " : "err ") << dump_compact(answer.value) << std::endl;
  return answer.ok;
}

int Session::run_lines(std::istream& in, std::ostream& out) {
  int status = 0;
  std::string line;
  while (std::getline(in, line)) {
    auto start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    auto space = line.find_first_of(" \t", start);
    std::string name = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
    // Only the first space or tab splits the line, so the JSON may contain more; a bare "ping"
    // gets "{}".
    std::string payload = space == std::string::npos ? "{}" : line.substr(space + 1);
    if (payload.find_first_not_of(" \t\r") == std::string::npos) payload = "{}";
    if (!call(name, payload, out)) status = 1;
  }
  return status;
}

}  // namespace zelt::ctl
