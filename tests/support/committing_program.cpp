/*
 * Runs zeltctl as a child process, with one pipe to its standard input and one from its standard
 * output, and keeps it busy from a background thread. That thread sends a command, waits for the
 * answer, then counts it as a commit or keeps it as the last refusal. The test's own thread sees
 * this through an atomic counter and a mutex-guarded string. Ending has a fixed order: kill and
 * reap the child, join the thread, close the pipes.
 */
#include "support/committing_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/json.h"
#include "support/build_paths.h"

namespace zelt::testing {

namespace {

std::string execute_line(const std::string& sql) {
  Json args = Json::object();
  args["sql"] = sql;
  args["params"] = Json::array();
  args["method"] = "run";
  Json call = Json::object();
  call["args"] = args;
  return "db_execute " + dump_compact(call) + "\n";
}

// Writes the whole line; false once the program is gone.
bool write_line(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The next answer line (without its line feed); false once the program is gone.
bool read_line(int fd, std::string& buffer, std::string& line) {
  for (;;) {
    const auto end = buffer.find('\n');
    if (end != std::string::npos) {
      line = buffer.substr(0, end);
      // One read may bring more than a line, so the rest waits in `buffer` for the next call: "ok
      // 1\nok" gives the line "ok 1" and keeps "ok".
      buffer.erase(0, end + 1);
      return true;
    }
    char piece[4096];
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer.append(piece, static_cast<std::size_t>(n));
  }
}

}  // namespace

CommittingProgram::CommittingProgram(const std::filesystem::path& data_dir, std::vector<std::string> statements) {
  // A program that ended must not end the test on the next write.
  ::signal(SIGPIPE, SIG_IGN);
  int to[2];
  int from[2];
  // Close-on-exec keeps the original pipe ends out of zeltctl; the copies that dup2 puts on 0 and
  // 1 lose the flag and stay open.
  if (::pipe2(to, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the committing program");
  if (::pipe2(from, O_CLOEXEC) != 0) {
    ::close(to[0]);
    ::close(to[1]);
    throw std::runtime_error("no pipe for the committing program");
  }
  std::string program = zeltctl_path();
  std::string option = "--data-dir";
  std::string folder = data_dir.string();
  char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(to[0], 0);
    ::dup2(from[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ::close(to[0]);
  ::close(from[1]);
  to_program_ = to[1];
  from_program_ = from[0];
  // The destructor does not run when a constructor throws, so end() is called here. With no child
  // and no thread yet, it only closes the two pipe ends still open.
  if (pid_ < 0) {
    end();
    throw std::runtime_error("the committing program did not start");
  }
  std::vector<std::string> lines;
  for (const auto& sql : statements) lines.push_back(execute_line(sql));
  feeder_ = std::thread([this, lines = std::move(lines)]() mutable { feed(std::move(lines)); });
}

void CommittingProgram::feed(std::vector<std::string> lines) {
  std::string buffer;
  std::string answer;
  while (!stopping_.load()) {
    for (const auto& line : lines) {
      if (!write_line(to_program_, line) || !read_line(from_program_, buffer, answer)) return;
      if (answer.rfind("ok ", 0) == 0) {
        ++commits_;
      } else {
        std::lock_guard lock(refusal_mutex_);
        refusal_ = answer;
      }
    }
  }
}

void CommittingProgram::wait_for_commits(std::uint64_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (commits() < count) {
    if (std::chrono::steady_clock::now() > until) {
      std::lock_guard lock(refusal_mutex_);
      throw std::runtime_error("the committing program made no commits: " + refusal_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CommittingProgram::end() {
  stopping_ = true;
  // The feeder may be blocked in a read, and only the child's death closes the other end and wakes
  // it, so joining first could hang. Resetting `pid_` lets the destructor call end() again without
  // signalling a process that was already reaped.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (feeder_.joinable()) feeder_.join();
  for (int* fd : {&to_program_, &from_program_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace zelt::testing
