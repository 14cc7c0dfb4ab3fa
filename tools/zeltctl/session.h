#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"
#include "zeltctl/channel_printer.h"

namespace zelt::ctl {

// One core for the whole run, so that in-memory state carries from one command
// to the next. The data directory is prepared as start-up does before the first
// command.
class Session {
 public:
  // `windows`: the hidden web views of a shell in this process (--web-view), else none.
  Session(std::optional<std::filesystem::path> data_dir, AppConfig config,
          std::shared_ptr<platform::HiddenWindows> windows = nullptr);
  Core& core() { return *core_; }
  // Prints "ok <compact JSON>" or "err <JSON string>", after a line
  // "channel <id> <compact JSON>" for each channel message; true for ok.
  bool call(std::string_view name, std::string_view payload, std::ostream& out);
  // Answers each "NAME JSON" line of the input on one line; 0 when all were ok.
  int run_lines(std::istream& in, std::ostream& out);

 private:
  // Runs the set-up step once; none when it succeeded, else the failure's text.
  const std::optional<std::string>& setup_failure();

  std::shared_ptr<ChannelPrinter> channels_ = std::make_shared<ChannelPrinter>();
  std::unique_ptr<Core> core_;
  bool set_up_ = false;
  std::optional<std::string> setup_failure_;
};

}  // namespace zelt::ctl
