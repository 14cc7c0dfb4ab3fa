#pragma once
// A test server program run by a test (git_https_server unless another is
// named): started with its options, its first line (the base address) read,
// stopped with SIGTERM at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace zelt::testing {

class ServerProgram {
 public:
  explicit ServerProgram(std::vector<std::string> args) : ServerProgram(git_https_server_path(), std::move(args)) {}
  ServerProgram(std::string program, std::vector<std::string> args) {
    args.insert(args.begin(), std::move(program));
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') first_line_ += c;
  }
  ~ServerProgram() { stop(); }
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  // Stops the program and waits for it (it writes its last log lines first).
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(out_);
    pid_ = -1;
  }
  const std::string& first_line() const { return first_line_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string first_line_;
};

}  // namespace zelt::testing
