/*
 * Keeps one settings value per core behind a mutex. The first read fills it from the defaults
 * unless a value was set before, and later reads return what is held. Readers get a copy, so a run
 * already under way keeps the values it started with when the settings are replaced.
 */
#include "documents/mineru/mineru_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "core/core.h"

namespace zelt::documents {

namespace {

struct MineruSettingsState {
  std::mutex mutex;
  std::optional<MineruSettings> settings;
};

// An empty HOME counts as unset and falls through to the password database. When that gives no
// folder either, the result is none and the places under a home folder are left out.
std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return std::filesystem::path(entry->pw_dir);
  return std::nullopt;
}

}  // namespace

std::vector<std::filesystem::path> default_mineru_places(const std::optional<std::filesystem::path>& home) {
  std::vector<std::filesystem::path> places = {"/opt/anaconda3/envs/mineru/bin/mineru", "/opt/anaconda3/bin/mineru",
                                               "/usr/local/bin/mineru"};
  if (home) {
    places.push_back(*home / "miniconda3/envs/mineru/bin/mineru");
    places.push_back(*home / "anaconda3/envs/mineru/bin/mineru");
  }
  return places;
}

MineruSettings default_mineru_settings() { return MineruSettings{default_mineru_places(home_folder())}; }

MineruSettings mineru_settings(Core& core) {
  auto& state = core.state<MineruSettingsState>();
  std::lock_guard lock(state.mutex);
  if (!state.settings) state.settings = default_mineru_settings();
  return *state.settings;
}

void set_mineru_settings(Core& core, MineruSettings settings) {
  auto& state = core.state<MineruSettingsState>();
  std::lock_guard lock(state.mutex);
  state.settings = std::move(settings);
}

}  // namespace zelt::documents
