// Shell commands through the dispatcher: 100 MB of output through both pipes
// into the tails and the capped log, and the cost of one run of `true`.
// Baselines in the same run: the same 100 MB read from a plain pipe in 8 KiB
// pieces and thrown away, and the same shell started and reaped directly.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

#include "core/json.h"
#include "command_table/calls.h"
#include "support/test_core.h"

extern char** environ;

namespace zelt {
namespace {

constexpr std::int64_t kBytes = 100'000'000;

AppConfig sh_config() {
  AppConfig config;
  config.command_shell = "/bin/sh";
  return config;
}

std::string run_payload(const std::string& command) {
  return dump_compact(Json{{"args", {{"cwd", "bench"}, {"command", command}, {"run_id", "bench"}, {"timeout_secs", 600}}}});
}

// Starts /bin/sh -lc <command>, its standard output on `out` (or /dev/null), and reaps it.
pid_t spawn_sh(const std::string& command, int out_write) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_write >= 0) posix_spawn_file_actions_adddup2(&actions, out_write, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string sh = "/bin/sh", flag = "-lc", text = command;
  char* argv[] = {sh.data(), flag.data(), text.data(), nullptr};
  pid_t pid = -1;
  posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void BM_RunCommandOutput(benchmark::State& state) {
  testing::TestCore t(sh_config());
  const std::string payload = run_payload("head -c 100000000 /dev/zero");
  for (auto _ : state) {
    const Answer a = t.call("run_command", payload);
    if (!a.ok || a.value["stdout_bytes"] != kBytes) state.SkipWithError(dump_compact(a.value).c_str());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_RunCommandOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PlainPipeRead(benchmark::State& state) {
  std::array<char, 8'192> buffer;
  for (auto _ : state) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) state.SkipWithError("pipe");
    const pid_t pid = spawn_sh("head -c 100000000 /dev/zero", fds[1]);
    close(fds[1]);
    std::int64_t total = 0;
    for (ssize_t n; (n = read(fds[0], buffer.data(), buffer.size())) > 0;) total += n;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (total != kBytes) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PlainPipeRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RunCommandTrue(benchmark::State& state) {
  testing::TestCore t(sh_config());
  const std::string payload = run_payload("true");
  for (auto _ : state) {
    const Answer a = t.call("run_command", payload);
    if (!a.ok) state.SkipWithError(dump_compact(a.value).c_str());
  }
}
BENCHMARK(BM_RunCommandTrue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_PlainShellTrue(benchmark::State& state) {
  for (auto _ : state) {
    const pid_t pid = spawn_sh("true", -1);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_PlainShellTrue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace
}  // namespace zelt
