#pragma once
// One zeltctl process talked to line by line: a test writes a command, reads
// its answer, and decides what to send next (polling a state, say).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace zelt::testing_ctl {

class ZeltctlProcess {
 public:
  explicit ZeltctlProcess(std::vector<std::string> options) {
    // A process that died must fail the test, not kill it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("no pipes");
    std::vector<std::string> argv_text = {zelt::testing::zeltctl_path()};
    argv_text.insert(argv_text.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      std::freopen("/dev/null", "w", stderr);
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = ::fdopen(to_child[1], "w");
    out_ = ::fdopen(from_child[0], "r");
  }
  ~ZeltctlProcess() { finish(); }
  ZeltctlProcess(const ZeltctlProcess&) = delete;
  ZeltctlProcess& operator=(const ZeltctlProcess&) = delete;

  // Sends one "NAME JSON" line and answers the process's line.
  std::string ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
    std::string answer;
    for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) answer.push_back(static_cast<char>(c));
    return answer;
  }
  // Sends one "NAME JSON" line without waiting for its answer.
  void send(const std::string& line) {
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
  }
  // Kills the process at once, as a power cut or `kill -9` would, and waits for it.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    std::fclose(in_);
    std::fclose(out_);
  }
  // Ends the input and waits for the process (which waits for its tasks); its exit status.
  int finish() {
    if (pid_ <= 0) return exit_status_;
    std::fclose(in_);
    std::fclose(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_status_;
  }

 private:
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int exit_status_ = -1;
};

}  // namespace zelt::testing_ctl
