/*
 * Scans a /proc tree to learn which of the asked files are open and whether another process works
 * in a folder. read_process_file_use resolves the asked paths once, then walks the numeric process
 * folders, comparing the targets of their fd and cwd links as text. Unreadable processes are
 * skipped.
 */
#include "platform/process_file_use.h"

#include <unistd.h>

#include <cctype>
#include <map>
#include <string>
#include <system_error>

namespace zelt::platform {

namespace fs = std::filesystem;

namespace {

// The kernel names open files and working folders by their resolved paths.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  auto canonical = fs::weakly_canonical(path, ec);
  // weakly_canonical accepts a path whose last parts do not exist; on any other error the path is
  // compared as given.
  return ec ? path : canonical;
}

bool is_process_id(const std::string& name) {
  if (name.empty()) return false;
  for (const unsigned char c : name)
    if (!std::isdigit(c)) return false;
  return true;
}

bool is_at_or_below(const std::string& path, const std::string& folder) {
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  // The character after the prefix must end a path part: for /a/repo, /a/repo/x matches but
  // /a/repo2 does not. The last test covers the folder "/".
  return path.size() == folder.size() || path[folder.size()] == '/' || folder.ends_with('/');
}

// The files one process holds open: those asked for, and whether one lies in
// the folder.
void note_open_files(const fs::path& fd_dir, const std::map<std::string, fs::path>& asked, const std::string& inside,
                     bool other, ProcessFileUse& use) {
  std::error_code ec;
  for (fs::directory_iterator it(fd_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    const auto target = fs::read_symlink(it->path(), link_ec);
    if (link_ec) continue;
    // The caller's own spelling of the path is reported, not the resolved one.
    if (const auto found = asked.find(target.string()); found != asked.end()) use.held_open.insert(found->second);
    if (other && is_at_or_below(target.string(), inside)) use.works_inside = true;
  }
}

}  // namespace

std::optional<ProcessFileUse> read_process_file_use(const std::vector<fs::path>& files, const fs::path& folder,
                                                    const fs::path& proc) {
  std::error_code ec;
  // This process's own fd folder is the probe: if even that cannot be listed, an empty result
  // would wrongly read as "nothing in use".
  if (fs::directory_iterator(proc / "self" / "fd", ec); ec) return std::nullopt;

  std::map<std::string, fs::path> asked;
  for (const auto& file : files) asked.emplace(resolved(file).string(), file);
  const std::string inside = resolved(folder).string();
  const std::string self = std::to_string(::getpid());

  ProcessFileUse use;
  fs::directory_iterator processes(proc, ec);
  if (ec) return std::nullopt;
  for (fs::directory_iterator end; !ec && processes != end; processes.increment(ec)) {
    const std::string name = processes->path().filename().string();
    if (!is_process_id(name)) continue;
    // A process that ended meanwhile, or another user's, has nothing to read.
    const bool other = name != self;
    note_open_files(processes->path() / "fd", asked, inside, other, use);
    // Once works_inside is set the cwd need not be read, but later processes still have their open
    // files noted for held_open.
    if (!other || use.works_inside) continue;
    std::error_code cwd_ec;
    const auto cwd = fs::read_symlink(processes->path() / "cwd", cwd_ec);
    if (!cwd_ec && is_at_or_below(cwd.string(), inside)) use.works_inside = true;
  }
  return use;
}

}  // namespace zelt::platform
