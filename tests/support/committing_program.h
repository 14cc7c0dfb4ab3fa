#pragma once
// Another program with its own connection to a data folder's database that
// commits as fast as it can until it is ended: zeltctl running one
// `db_execute` per line, each sent as soon as the one before was answered. As
// another Zelt or a person's sqlite3 would, it leaves no recorded change on
// this process's connection; each commit only moves PRAGMA data_version.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelt::testing {

class CommittingProgram {
 public:
  // Runs `statements` (SQL without parameters, each its own commit) in turn,
  // over and over. std::runtime_error when zeltctl cannot start.
  CommittingProgram(const std::filesystem::path& data_dir, std::vector<std::string> statements);
  ~CommittingProgram() { end(); }
  CommittingProgram(const CommittingProgram&) = delete;
  CommittingProgram& operator=(const CommittingProgram&) = delete;

  // How many of its statements the program has committed so far.
  std::uint64_t commits() const { return commits_.load(); }
  // Waits until it has committed `count` of them (its set-up is done then);
  // std::runtime_error, with its last refusal if any, when that takes over a
  // minute.
  void wait_for_commits(std::uint64_t count = 3);
  // Stops the program and waits for it.
  void end();

 private:
  void feed(std::vector<std::string> lines);

  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> commits_{0};
  std::mutex refusal_mutex_;
  std::string refusal_;
  std::thread feeder_;
};

// What `search` answers, run on a thread of its own. When it gives no answer
// within a minute the test fails and `writer` is ended, so the search can end.
template <class Search>
auto answer_beside(CommittingProgram& writer, Search search) -> decltype(search()) {
  auto answer = std::async(std::launch::async, std::move(search));
  if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within a minute while another program committed";
    writer.end();
  }
  return answer.get();
}

}  // namespace zelt::testing
