#pragma once
// The `git` command for tests, run with a clean configuration (no global or
// system file, "main" as the first branch, a fixed author), to make bare
// repositories and the histories of other computers.
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace zelt::testing {

// Runs git with the arguments in `dir`; throws std::runtime_error with its
// output when it fails. Gives its standard output.
std::string run_git(const std::filesystem::path& dir, const std::vector<std::string>& args);

// A bare repository `<root>/<name>` that accepts pushes over HTTP.
std::filesystem::path make_bare_repository(const std::filesystem::path& root, const std::string& name);

// Installs a pre-receive hook in the bare repository that refuses pushes with
// the reason: every one, or the next `times` (later pushes go through).
void refuse_pushes(const std::filesystem::path& bare, const std::string& reason, int times = -1);

// Installs a pre-receive hook in the bare repository that lets each of the
// next `times` pushes lose a race: before the push's branch is updated, the
// hook moves main by one commit of "Other laptop" (the same tree), as another
// computer pushing at that moment would, so the push is refused. Later pushes
// go through.
void race_pushes(const std::filesystem::path& bare, int times);

// A clone of another computer, made with the git command.
class GitClone {
 public:
  // Clones `remote` (a path or URL) into `dir`; an empty remote's clone has no commits.
  GitClone(const std::string& remote, std::filesystem::path dir);
  // Writes (or, with none, deletes) files, commits all with the message; gives the id.
  std::string commit(const std::vector<std::pair<std::string, std::optional<std::string>>>& files,
                     const std::string& message = "Zelt sync from Other laptop: changes");
  // A symbolic link in the tree, committed.
  std::string commit_link(const std::string& path, const std::string& target);
  void push(const std::string& branch = "main");
  void pull(const std::string& branch = "main");
  std::string head() const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// A person's `git commit -a` in `dir`, waiting in its editor (which git opens
// holding index.lock) until the test gives it the message.
class GitCommitInEditor {
 public:
  // Starts git and returns once its editor runs. std::runtime_error when git
  // ends before that.
  explicit GitCommitInEditor(const std::filesystem::path& dir);
  ~GitCommitInEditor();
  GitCommitInEditor(const GitCommitInEditor&) = delete;
  GitCommitInEditor& operator=(const GitCommitInEditor&) = delete;

  // The editor writes the message and ends; git's exit status once it is done.
  int finish(const std::string& message);

 private:
  std::filesystem::path scratch_;
  int pid_ = -1;
};

}  // namespace zelt::testing
