/*
 * Picks the shell for workspace commands. A configured shell wins; otherwise the user's entry in
 * the password database, or in a given file, names a candidate that must pass several checks, and
 * the fallbacks are tried when it does not. A failed lookup is not reported: it leads to the
 * fallbacks.
 */
#include "commands/run/command_shell.h"

#include <cstdio>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core/core.h"
#include "core/files.h"

namespace zelt::run {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> login_shell(const ShellSources& sources) {
  passwd entry{};
  passwd* found = nullptr;
  // The entry's strings point into this buffer, so the shell is copied out before it goes. An
  // entry too long for it makes the lookup fail.
  std::string buffer(16'384, '\0');
  if (sources.passwd_file.empty()) {
    if (::getpwuid_r(sources.uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return std::string(found->pw_shell ? found->pw_shell : "");
  }
  // The "e" closes the descriptor in programs started meanwhile by other threads.
  std::FILE* file = std::fopen(sources.passwd_file.c_str(), "re");
  if (!file) return std::nullopt;
  std::optional<std::string> shell;
  // Ends at the first entry with the user's id, at the end of the file or at a read error; the
  // last two leave no shell.
  while (::fgetpwent_r(file, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    if (found->pw_uid == sources.uid) {
      shell = std::string(found->pw_shell ? found->pw_shell : "");
      break;
    }
  }
  std::fclose(file);
  return shell;
}

// The shells file's lines, blanks around them and comments left out.
bool is_listed(const fs::path& shells_file, std::string_view shell) {
  const auto text = read_file(shells_file);
  if (!text) return false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // On a last line without a newline the end is npos, and substr then takes all that is left.
    // The "#" below works the same way: " /bin/zsh # own" is cut to " /bin/zsh " and then trimmed
    // to "/bin/zsh".
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    line = line.substr(0, line.find('#'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (line == shell) return true;
  }
  return false;
}

// stat follows links, so a link to a program passes. The file type matters because a directory can
// have execute permission too.
bool is_executable_file(const fs::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ShellSources system_shell_sources() {
  ShellSources sources;
  sources.uid = ::getuid();
  return sources;
}

fs::path choose_command_shell(const ShellSources& sources) {
  // The order counts: front() needs a text that is not empty, and the files are looked at after
  // the checks on the text alone.
  if (const auto shell = login_shell(sources);
      shell && !shell->empty() && shell->front() == '/' && is_listed(sources.shells_file, *shell) &&
      is_executable_file(*shell))
    return *shell;
  for (const auto& fallback : sources.fallbacks)
    if (is_executable_file(fallback)) return fallback;
  return sources.fallbacks.empty() ? fs::path("/bin/sh") : sources.fallbacks.back();
}

fs::path command_shell(const Core& core) {
  // A configured shell is taken as it stands, without the checks of the choice below.
  if (!core.config().command_shell.empty()) return core.config().command_shell;
  return choose_command_shell(system_shell_sources());
}

}  // namespace zelt::run
