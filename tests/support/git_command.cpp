/*
 * Runs the real git program in child processes and builds test repositories, hooks and clones on
 * top of it. Each command goes through the same two helpers, which fix the options and the
 * environment, so the settings of the machine don't change results. run_git waits for its command
 * and turns failure into an exception, while GitCommitInEditor leaves a commit running until the
 * test finishes it or the object is destroyed.
 */
#include "support/git_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "sync/tree/tree_walk.h"

namespace zelt::testing {

namespace {

// The -c options must come before the subcommand, or git would read them as that subcommand's own.
// Turning off autocrlf keeps file bytes as the test wrote them.
std::vector<std::string> clean_git(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"git",         "-c", "init.defaultBranch=main", "-c", "user.name=Other laptop",
                                   "-c",          "user.email=other@example.invalid", "-c", "core.autocrlf=false",
                                   "-c",          "protocol.file.allow=always"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// In a forked child: becomes git with the clean configuration in `dir`.
[[noreturn]] void exec_clean_git(const std::filesystem::path& dir, const std::vector<std::string>& argv_text) {
  // Leaves with _exit so the child doesn't run the parent's exit handlers or flush its copied
  // buffers; 126 and 127 follow the shell's codes for a command that can't run or isn't found.
  // GIT_DIR is removed below because an inherited one would take precedence over the folder
  // entered here.
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::unsetenv("GIT_DIR");
  // The pointers lead into argv_text, which must outlive this vector until exec. The closing null
  // marks the end of the list for execvp.
  std::vector<char*> argv;
  for (const auto& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execvp("git", argv.data());
  ::_exit(127);
}

}  // namespace

std::string run_git(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const auto argv_text = clean_git(args);
  int out[2];
  // Close-on-exec drops the pipe's own descriptors when git starts. The copies made by dup2 don't
  // inherit the flag, so git keeps just its output streams.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  // Both output streams share the pipe, so an exception can quote git's error text. It also means
  // the returned text holds any warnings of a command that succeeded.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    exec_clean_git(dir, argv_text);
  }
  ::close(out[1]);
  // The parent closed its write end above; otherwise the read would never reach the end. Reading
  // comes before waitpid because git would block on a full pipe while the parent waited for it.
  const sync::UniqueFd reading(out[0]);
  const std::string output = sync::read_all(reading.get());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal counts as failure too. The message lists the caller's arguments without the
  // fixed -c options.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const auto& a : args) command += " " + a;
    throw std::runtime_error("git" + command + " failed: " + output);
  }
  return output;
}

std::filesystem::path make_bare_repository(const std::filesystem::path& root, const std::string& name) {
  const auto path = root / name;
  std::filesystem::create_directories(path);
  run_git(path, {"init", "--bare", "--quiet"});
  // git's HTTP backend takes pushes from signed-in users only unless this is set. It is stored in
  // the repository's own config, which the clean environment still reads.
  run_git(path, {"config", "http.receivepack", "true"});
  return path;
}

// Git runs the hook inside the bare repository, where the file "refused" keeps the count. With
// times = 2, the first push reads 0 and writes 1, the second reads 1 and writes 2, and the third
// reads 2 and passes. A negative value leaves the counter out. The reason stands in single quotes
// in the script, so it must not contain one.
void refuse_pushes(const std::filesystem::path& bare, const std::string& reason, int times) {
  const auto hook = bare / "hooks" / "pre-receive";
  std::filesystem::create_directories(hook.parent_path());
  {
    // The inner block closes the file before anyone can run it: Linux refuses to execute a file
    // still open for writing.
    std::ofstream out(hook);
    out << "#!/bin/sh\n";
    if (times >= 0)
      out << "n=$(cat refused 2>/dev/null || echo 0)\n[ \"$n\" -ge " << times << " ] && exit 0\necho $((n + 1)) > refused\n";
    out << "echo '" << reason << "' >&2\nexit 1\n";
  }
  // Git skips a hook that isn't executable.
  std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
}

// Uses the same hook file as refuse_pushes, so whichever is called last is in force. With times =
// 1, the first push finds main moved from the tip it expected and is refused, and the next passes
// straight through. If main doesn't exist yet, the hook lets the push go on, though that turn is
// counted.
void race_pushes(const std::filesystem::path& bare, int times) {
  const auto hook = bare / "hooks" / "pre-receive";
  std::filesystem::create_directories(hook.parent_path());
  {
    std::ofstream out(hook);
    // The pushed objects wait in a quarantine where git refuses ref updates;
    // the commit made here needs none of them, so it goes to the repository itself.
    out << "#!/bin/sh\nlimit=" << times << "\n"
        << R"hook(n=$(cat raced 2>/dev/null || echo 0)
[ "$n" -ge "$limit" ] && exit 0
echo $((n + 1)) > raced
unset GIT_QUARANTINE_PATH GIT_OBJECT_DIRECTORY GIT_ALTERNATE_OBJECT_DIRECTORIES
tip=$(git rev-parse refs/heads/main) || exit 0
export GIT_AUTHOR_NAME='Other laptop' GIT_AUTHOR_EMAIL=other@sync.zelt.invalid
export GIT_COMMITTER_NAME='Other laptop' GIT_COMMITTER_EMAIL=other@sync.zelt.invalid
new=$(git commit-tree "$tip^{tree}" -p "$tip" -m "Zelt sync from Other laptop: race $((n + 1))")
git update-ref refs/heads/main "$new" "$tip"
exit 0
)hook";
  }
  std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
}

GitClone::GitClone(const std::string& remote, std::filesystem::path dir) : dir_(std::move(dir)) {
  std::filesystem::create_directories(dir_.parent_path());
  // Clone creates the folder itself, so it runs in the parent with just the folder's name. A
  // relative remote path is therefore taken from that parent folder.
  run_git(dir_.parent_path(), {"clone", "--quiet", remote, dir_.filename().string()});
}

std::string GitClone::commit(const std::vector<std::pair<std::string, std::optional<std::string>>>& files,
                             const std::string& message) {
  for (const auto& [path, bytes] : files) {
    const auto full = dir_ / path;
    // No bytes means delete; removing a file that isn't there is not an error.
    if (!bytes) {
      std::filesystem::remove(full);
      continue;
    }
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before git
    // add reads them.
    std::ofstream(full, std::ios::binary) << *bytes;
  }
  // --all stages deletions as well as new and changed files. --allow-empty below gives a new
  // commit even when nothing changed.
  run_git(dir_, {"add", "--all"});
  run_git(dir_, {"commit", "--quiet", "--allow-empty", "-m", message});
  return head();
}

std::string GitClone::commit_link(const std::string& path, const std::string& target) {
  const auto full = dir_ / path;
  std::filesystem::create_directories(full.parent_path());
  // The target is stored as text and need not exist. An existing file at the path makes this
  // throw.
  std::filesystem::create_symlink(target, full);
  run_git(dir_, {"add", "--all"});
  run_git(dir_, {"commit", "--quiet", "-m", "Zelt sync from Other laptop: a link"});
  return head();
}

// Pushes the current commit to the named branch whatever the local branch is called. A refused
// push throws, as any failed run_git does.
void GitClone::push(const std::string& branch) { run_git(dir_, {"push", "--quiet", "origin", "HEAD:" + branch}); }

// --no-rebase settles on a merge when both sides have commits; newer git versions stop and ask for
// a choice otherwise.
void GitClone::pull(const std::string& branch) { run_git(dir_, {"pull", "--quiet", "--no-rebase", "origin", branch}); }

// The line break after the id is cut off so ids can be compared directly. In a clone without
// commits rev-parse fails and this throws.
std::string GitClone::head() const {
  std::string id = run_git(dir_, {"rev-parse", "HEAD"});
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  return id;
}

GitCommitInEditor::GitCommitInEditor(const std::filesystem::path& dir) {
  char scratch[] = "/tmp/zelt-git-editor-XXXXXX";
  if (!::mkdtemp(scratch)) throw std::runtime_error("no scratch folder for the editor");
  scratch_ = scratch;
  // The named pipe is what holds the editor: its cat blocks until finish opens the other end and
  // writes.
  const auto fifo = scratch_ / "message";
  const auto editor = scratch_ / "editor.sh";
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("no fifo for the editor");
  {
    // Says it runs, then waits for the message: a person typing.
    std::ofstream out(editor);
    // Git passes the path of its message file as the first argument. The "editing" file is created
    // before the wait begins, and the constructor looks for it.
    out << "#!/bin/sh\n: > '" << (scratch_ / "editing").string() << "'\ncat '" << fifo.string() << "' > \"$1\"\n";
  }
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  const auto argv_text = clean_git({"commit", "--quiet", "-a"});
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);  // git and its editor end together
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("GIT_EDITOR", editor.c_str(), 1);
    exec_clean_git(dir, argv_text);
  }
  // Checks every 10 ms for the marker file, and also whether git has exited, as it does when there
  // is nothing to commit. Without the second check this would wait forever.
  while (!std::filesystem::exists(scratch_ / "editing")) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("git commit ended before its editor ran");
    }
    ::usleep(10'000);
  }
}

// Can be used once; a later call returns -1. An empty message makes git give up the commit, which
// shows as a nonzero status.
int GitCommitInEditor::finish(const std::string& message) {
  if (pid_ < 0) return -1;
  // Opening the pipe waits for the editor's cat to be reading. The temporary stream closes at
  // once, which gives cat its end of file and lets git go on.
  std::ofstream(scratch_ / "message") << message << "\n";
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GitCommitInEditor::~GitCommitInEditor() {
  // Reached when finish was never called. The negative pid addresses the whole process group, so
  // the waiting editor ends with git, and waitpid then collects the child.
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  // The error-code form keeps the destructor from throwing if the folder can't be removed.
  std::filesystem::remove_all(scratch_, ignored);
}

}  // namespace zelt::testing
