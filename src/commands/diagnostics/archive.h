#pragma once
// The support archive: a zip of what helps to understand a problem, without the
// user's content.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/core.h"
#include "core/json.h"
#include "core/time.h"

namespace zelt {

struct DiagnosticsContent {
  std::filesystem::path data_dir;
  std::string dest_path;
  std::string policy_json;
  std::string app_version;
  std::string os;
  std::string arch;
  std::string exported_at;
  std::optional<std::string> sync_log_json;  // the sanitized history, when a space was named
  SystemTime stamp;                          // the entries' modification time
};

struct DiagnosticsResult {
  std::string path;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  Json to_json() const { return Json{{"path", path}, {"files", files}, {"bytes", bytes}}; }
};

// Writes, in this order: about.json, policy.json, own-model.json (when readable
// UTF-8), identity.json (when the file exists and loads), sync-log.json (when
// given) and logs/<name> for each readable regular file of the logs folder
// whose name is UTF-8. Every entry is deflated. Throws AppError: Io for the
// file, Other with the zip writer's message.
DiagnosticsResult write_diagnostics_archive(Core& core, const DiagnosticsContent& content);

}  // namespace zelt
