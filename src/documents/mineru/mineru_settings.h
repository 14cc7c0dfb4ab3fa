#pragma once
// Where the outside extraction program MinerU is looked for, how long one run
// may take and where its output folders go. Held per core, so tests put a
// substitute program and a short limit in place; nothing reads a variable.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace zelt {
class Core;
}

namespace zelt::documents {

struct MineruSettings {
  // The first place with an entry is the tool.
  std::vector<std::filesystem::path> tool_places;
  std::chrono::milliseconds time_limit{std::chrono::minutes(10)};
  // None: the system's temporary folder (TMPDIR when set).
  std::optional<std::filesystem::path> temporary_folder;
};

// The conda places of the install hint: the shared installation's, then one
// user's own under `home` (miniconda, anaconda).
std::vector<std::filesystem::path> default_mineru_places(const std::optional<std::filesystem::path>& home);
// The defaults above with the process's home folder.
MineruSettings default_mineru_settings();

// The core's settings, made from the defaults on first use.
MineruSettings mineru_settings(Core& core);
void set_mineru_settings(Core& core, MineruSettings settings);

}  // namespace zelt::documents
