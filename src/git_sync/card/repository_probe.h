#pragma once
// Trying a repository address and token before anything is connected: one
// fetch of the branch into a throw-away repository, "probe" in the data
// directory's sync folder, which exists only while a probe runs. Probes take
// turns on that one folder, so that one never deletes another's repository
// in the middle of its fetch.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::string_view kProbeFolder = "probe";

struct ProbeOutcome {
  bool reachable = false;
  bool branch_found = false;
  std::string message;
  bool operator==(const ProbeOutcome&) const = default;
};

// <data>/sync/probe
std::filesystem::path probe_folder(const std::filesystem::path& data_dir);

// Blocking. A failed fetch is an outcome (reachable false, the error's text);
// preparing the probe repository throws its error, and the folder then stays
// until the next probe removes it. The folder is removed before and after,
// links inside it as links, never followed.
ProbeOutcome probe_repository(Core& core, const std::filesystem::path& data_dir, std::string_view remote,
                              std::string_view branch, std::string_view username,
                              const std::optional<std::string>& token);

}  // namespace zelt::git_sync
