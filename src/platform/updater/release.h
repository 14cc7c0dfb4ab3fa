#pragma once
// A release that an update feed offers and that is newer than the running program.
#include <optional>
#include <string>

namespace zelt::platform {

struct Release {
  std::string version;
  std::string current_version;
  // The publication time as "2026-03-01 9:05:07.5 +00:00:00"; none when the feed gives none.
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string target;         // "linux-x86_64"
  std::string package_url;    // checked: https, or plain http to this computer
  std::string signature;      // the minisign signature file's text
};

}  // namespace zelt::platform
