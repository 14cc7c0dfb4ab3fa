/*
 * Runs programs as child processes under a chosen environment and uses that to make release
 * packages through make. The calls that wait go through one helper, which keeps the child's input
 * and output in temporary files and returns them with its exit status and peak memory.
 * start_in_home shares only the spawning and leaves the process to its caller. Packaging has two
 * levels: one returns the run whatever its status, the other throws on failure and reads the files
 * made. A separate listing of a folder tree shows whether a program has touched it.
 */
#include "support/release_build.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "core/files.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"
#include "support/build_paths.h"
#include "support/test_core.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace zelt::testing {

namespace fs = std::filesystem;

namespace {

// The names end in "=", so that only the exact variable is dropped. The old HOME has to go as
// well: with two entries, a program could find the wrong one.
std::vector<std::string> environment_with_home(const fs::path& home) {
  // The folders a person's session would name after the home folder.
  constexpr std::string_view kReplaced[] = {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    if (std::ranges::none_of(kReplaced, [&](std::string_view name) { return entry.starts_with(name); }))
      env.emplace_back(entry);
  }
  env.push_back("HOME=" + home.string());
  return env;
}

// Starts the program with its input from `in` and its output into these files
// (none: the test's own); -1 when it cannot start.
pid_t spawn_with(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::optional<fs::path>& out, const fs::path& err, const fs::path& in = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawnp wants writable, null-terminated arrays, so the strings are copied first. The
  // pointers are taken once the copies are complete and stay valid until the call returns.
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> arg_pointers, env_pointers;
  for (auto& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  for (auto& v : vars) env_pointers.push_back(v.data());
  env_pointers.push_back(nullptr);
  pid_t pid = -1;
  // The result is an error number, not -1 with errno. A returned process id must be waited for by
  // the caller, or the ended child stays a zombie.
  int rc = posix_spawnp(&pid, args.at(0).c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

// Files stand in for pipes, so a child that writes much to both outputs cannot block on a full
// pipe while this side waits for it to end.
ProgramRun run_with_environment(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                const std::string& input = "") {
  TempDir outputs;
  const fs::path in = outputs / "in", out = outputs / "out", err = outputs / "err";
  write_file_atomic(in, input);
  pid_t pid = spawn_with(argv, env, out, err, in);
  if (pid < 0) throw std::runtime_error(argv.at(0) + " could not start");
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child. It is called again when a signal interrupts it.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ProgramRun run;
  // A program ended by SIGKILL (9) gives 137, which a program's own exit with 137 would give too.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Linux counts ru_maxrss in KiB, so no conversion is needed.
  run.peak_memory_kib = usage.ru_maxrss;
  run.out = read_file(out).value_or("");
  run.err = read_file(err).value_or("");
  return run;
}

}  // namespace

ProgramRun run_in_home(const fs::path& home, const std::vector<std::string>& argv) {
  return run_with_environment(argv, environment_with_home(home));
}

ProgramRun run_with_input(const std::vector<std::string>& argv, const std::string& input) {
  return run_with_environment(argv, this_environment(), input);
}

// Standard output is the test's own. The caller gets the process id and has to wait for the
// process itself.
int start_in_home(const fs::path& home, const std::vector<std::string>& argv, const fs::path& stderr_file) {
  return spawn_with(argv, environment_with_home(home), std::nullopt, stderr_file);
}

ProgramRun run_packaging(const fs::path& out_dir, const PackagingOptions& options) {
  // With no key at all, neither SIGNING_KEY nor UPDATE_PUBKEY is passed to make.
  const MinisignKeyPair* update_key = options.update_key ? options.update_key : options.signing_key;
  // As a person types it in the checkout, every folder relative to it. The
  // build itself is taken as it is (-o build): the test runs inside it.
  const fs::path source = source_dir();
  // Works on the names alone: below /src/zelt, the folder /src/zelt/build/out becomes "build/out",
  // and /src/out becomes "../out".
  const auto relative = [&](const fs::path& path) { return path.lexically_relative(source).string(); };
  std::vector<std::string> argv = {"make", "-C", source.string(), "--no-print-directory", "-o", "build", "package",
                                   "BUILD_DIR=" + relative(build_dir()), "PACKAGE_DIR=" + relative(out_dir),
                                   "VERSION=" + options.version, "FEED=" + options.feed, "BASE_URL=" + options.base_url};
  if (options.signing_key) argv.push_back("SIGNING_KEY=" + relative(options.signing_key->secret_key_file()));
  if (update_key) argv.push_back("UPDATE_PUBKEY=" + relative(update_key->public_key_file()));
  // Not a part of another make's run: its job server is not this one's.
  std::vector<std::string> env;
  for (const std::string& entry : this_environment())
    if (!entry.starts_with("MAKEFLAGS=") && !entry.starts_with("MFLAGS=") && !entry.starts_with("MAKELEVEL="))
      env.push_back(entry);
  return run_with_environment(argv, env);
}

ReleaseFiles package_this_build(const fs::path& out_dir, const PackagingOptions& options) {
  ProgramRun run = run_packaging(out_dir, options);
  if (run.status != 0) throw std::runtime_error("make_package.sh failed: " + run.err);
  ReleaseFiles files;
  files.package = out_dir / platform::release_package_name(options.version, platform::release_target());
  files.bytes = read_file_or_throw(files.package);
  // The suffix is added to the text of the path, since the / operator would look for a file inside
  // the package.
  files.signature = read_file_or_throw(fs::path(files.package.string() + ".minisig"));
  files.feed = read_file_or_throw(out_dir / "latest.json");
  return files;
}

// An absent root gives an empty map, and the root itself is not listed. Links are described and
// not followed.
std::map<std::string, std::string> tree_listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    // The change time moves on every write or permission change and, unlike the modification time,
    // cannot be set back by a program through the usual calls. The mode includes the kind: a
    // 5-byte file with 0644 reads "100644 5 " and then the time.
    std::string line = fmt::format("{:o} {} {}.{}", st.st_mode, st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(it->path()).string();
    out[it->path().lexically_relative(root).string()] = line;
  }
  return out;
}

}  // namespace zelt::testing
