#pragma once
// The window of another process as a screen reader reads it (AT-SPI): its
// push buttons by name, where they are on the screen, and the texts it shows.
// A test clicks there with DisplayConnection::click_at, as a person would
// click what they see, without reaching into the page.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace zelt::testing {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// The centre of the first push button of the process whose name is `name`
// (or begins with it and a blank, as a button with a description reads),
// waiting up to `limit` for it to show; none when it does not.
std::optional<ScreenPoint> wait_for_button(pid_t pid, const std::string& name, std::chrono::seconds limit);

// Whether some text the process's window shows holds `text`, waiting up to `limit`.
bool wait_for_text(pid_t pid, const std::string& text, std::chrono::seconds limit);

}  // namespace zelt::testing
