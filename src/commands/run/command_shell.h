#pragma once
// Which shell runs a workspace command: the user's login shell, so that the
// user's own tools are on the path, when the system lists it as a valid login
// shell; else bash, else sh. Every shell gets "-lc" and the command unchanged.
#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace zelt {
class Core;
}

namespace zelt::run {

// Where the choice looks; tests point it at files of their own.
struct ShellSources {
  uid_t uid = 0;
  // A file in the form of /etc/passwd to read the user's entry from; empty:
  // the system's password database (which may also be a directory service).
  std::filesystem::path passwd_file;
  std::filesystem::path shells_file = "/etc/shells";
  // Tried in order when the login shell does not qualify; the last is taken
  // even when it is not there, so that the start fails with its own error.
  std::vector<std::filesystem::path> fallbacks = {"/bin/bash", "/bin/sh"};
};

// The system's sources for the current user.
ShellSources system_shell_sources();

// The login shell when it is an absolute path listed in the shells file and
// an executable file; else the first fallback that is an executable file.
std::filesystem::path choose_command_shell(const ShellSources& sources);

// The configured shell, or the choice above.
std::filesystem::path command_shell(const Core& core);

}  // namespace zelt::run
