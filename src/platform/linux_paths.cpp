/*
 * Works out the resource folder from the running executable and the data folder from the
 * environment, without creating or checking either.
 */
#include "platform/linux_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace zelt::platform {

std::optional<std::filesystem::path> installed_resource_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  // The ".." stays in the result: /opt/zelt/bin/zelt gives /opt/zelt/bin/../share/zelt/resources.
  return exe.parent_path() / ".." / "share" / "zelt" / "resources";
}

std::filesystem::path XdgAppPaths::app_data_dir() const {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative value.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / identifier_;
  const char* home = std::getenv("HOME");
  std::string home_dir = (home && *home == '/') ? home : "";
  if (home_dir.empty()) {
    // The password database is asked only when HOME is unset, empty or relative.
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') home_dir = pw->pw_dir;
  }
  if (home_dir.empty()) throw std::runtime_error("unknown path: the home directory could not be determined");
  return std::filesystem::path(home_dir) / ".local" / "share" / identifier_;
}

}  // namespace zelt::platform
