// What a sync takes from a teammate's hand-made commit: paths git cannot
// write are left out, each named in a warning, while the rest is imported and
// sent on; a file too large to write is refused before anything is checked
// out, without ever taking the memory it would need.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "git_sync/run/run_fixture.h"
#include "support/hand_made_commit.h"
#include "sync/space/workspace_folder.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::HandMadeCommit;
using zelt::testing::has_warning;
using zelt::testing::run_git;
using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

constexpr std::string_view kLeftOut =
    "A commit from the repository holds paths Zelt does not write; they were left out and the rest was taken.";

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The process's resident memory: its peak since the last reset and now, in KiB.
std::uint64_t memory_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
  return 0;
}

// Starts the peak over from the memory in use now (Linux's clear_refs).
bool reset_memory_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

struct IncomingTreeTest : ::testing::Test {
  SyncOrigin origin;
  SyncComputer a{"Lab Mac", "m-a", origin.url()};
  SyncComputer b{"Fab PC", "m-b", origin.url()};
};

TEST_F(IncomingTreeTest, PathsGitCannotWriteAreLeftOutNamedAndTheRestIsImportedAndSentOn) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  ASSERT_TRUE(b.run().import_report.has_value());
  b.node("n2", "From B", "2026-02-02T10:00:00.000Z");
  b.t.clock->advance(std::chrono::minutes(10));
  ASSERT_TRUE(b.run().committed);

  const std::vector<std::string> hostile = {"workspace/tools/.git/config", "workspace/.git",
                                            "workspace/up/.GIT/config", "../outside.txt",
                                            "workspace/../../escape.txt"};
  HandMadeCommit teammate(origin.bare);
  for (const auto& path : hostile) teammate.file(path, "[core]\n\tfsmonitor = touch owned\n");
  const std::string theirs = teammate.file("workspace/notes.txt", "Pump 2 runs on Tuesdays.").commit();

  a.t.clock->advance(std::chrono::minutes(10));
  const auto report = a.run();
  EXPECT_EQ(report.merged, "fast-forward");
  EXPECT_TRUE(has_warning(report, kLeftOut));
  for (const auto& path : hostile)
    EXPECT_TRUE(has_warning(report, "Skipped an unsafe path in the bundle: " + path)) << path;
  EXPECT_EQ(report.warnings.size(), hostile.size() + 1);
  ASSERT_TRUE(report.import_report.has_value());
  EXPECT_EQ(a.text("SELECT content FROM kb_nodes WHERE id = 'n2'"), "From B");
  const auto workspace = *sync::workspace_folder(a.t.data_dir, "org-1");
  EXPECT_EQ(read_file(workspace / "notes.txt"), "Pump 2 runs on Tuesdays.");

  // Nothing was written where those paths lead.
  EXPECT_FALSE(std::filesystem::exists(a.sync_dir() / "outside.txt"));
  EXPECT_FALSE(std::filesystem::exists(a.sync_dir() / "escape.txt"));
  for (const auto* folder : {"tools", "up", ".git"}) {
    EXPECT_FALSE(std::filesystem::exists(a.workdir() / "workspace" / folder)) << folder;
    EXPECT_FALSE(std::filesystem::exists(workspace / folder)) << folder;
  }

  // The origin's branch keeps the teammate's commit and no longer holds the paths.
  ASSERT_TRUE(report.pushed);
  EXPECT_NO_THROW(run_git(origin.bare, {"merge-base", "--is-ancestor", theirs, "main"}));
  const std::string names = run_git(origin.bare, {"ls-tree", "-r", "--name-only", "main"});
  EXPECT_NE(names.find("workspace/notes.txt"), std::string::npos);
  EXPECT_EQ(names.find(".git/"), std::string::npos) << names;
  EXPECT_EQ(names.find(".GIT"), std::string::npos) << names;
  EXPECT_EQ(names.find("workspace/.git\n"), std::string::npos) << names;
  EXPECT_EQ(names.find(".."), std::string::npos) << names;

  // Neither computer meets the paths again.
  const auto on_b = b.run();
  EXPECT_FALSE(has_warning(on_b, kLeftOut));
  EXPECT_EQ(read_file(*sync::workspace_folder(b.t.data_dir, "org-1") / "notes.txt"), "Pump 2 runs on Tuesdays.");
  a.t.clock->advance(std::chrono::minutes(10));
  EXPECT_TRUE(a.run().warnings.empty());
}

TEST_F(IncomingTreeTest, AFileTooLargeToWriteIsRefusedBeforeCheckoutWithoutTakingItsMemory) {
  SyncComputer lab("Lab Mac", "m-lab", origin.url());
  lab.tree_limits.max_file_bytes = std::uint64_t{64} << 20;
  lab.node("n1", "Pump seal");
  ASSERT_TRUE(lab.run().pushed);

  // 300 MiB of zeros: a few hundred kilobytes once packed.
  const auto zeros = origin.tmp / "zeros.bin";
  std::ofstream(zeros).close();
  std::filesystem::resize_file(zeros, std::uint64_t{300} << 20);
  const std::string blob = trimmed(run_git(origin.bare, {"hash-object", "-w", zeros.string()}));
  std::filesystem::remove(zeros);
  HandMadeCommit(origin.bare).blob("workspace/big.bin", blob).file("workspace/notes.txt", "Pump 2").commit();

  const std::string before = lab.head();
  const bool peak_reset = reset_memory_peak();
  const std::uint64_t in_use = memory_kib("VmRSS:");
  const std::string refusal =
      "The repository's changes were not taken: a file is larger than 67108864 bytes (workspace/big.bin). Zelt sends "
      "large files in pieces; remove this one from the repository, then sync.";
  EXPECT_EQ(lab.run_error(), refusal);
  const std::uint64_t peak = memory_kib("VmHWM:");
  std::cout << "[ memory  ] the refused sync's peak rose " << (peak > in_use ? peak - in_use : 0) / 1024
            << " MiB above the " << in_use / 1024 << " MiB in use\n";
  if (peak_reset) {
    EXPECT_LT(peak, in_use + (100u << 10)) << "the 300 MiB file was never held";
  }
  EXPECT_EQ(lab.head(), before);
  EXPECT_FALSE(std::filesystem::exists(lab.workdir() / "workspace/big.bin"));
  EXPECT_FALSE(std::filesystem::exists(lab.workdir() / "workspace/notes.txt")) << "nothing is checked out";
  EXPECT_EQ(lab.run_error(), refusal) << "every sync meets the same refusal";

  // Once the file is gone from the repository the sync goes on.
  HandMadeCommit(origin.bare).remove("workspace/big.bin").commit();
  const auto report = lab.run();
  EXPECT_TRUE(report.pushed);
  EXPECT_EQ(read_file(*sync::workspace_folder(lab.t.data_dir, "org-1") / "notes.txt"), "Pump 2");
  EXPECT_FALSE(std::filesystem::exists(lab.workdir() / "workspace/big.bin"));
}

}  // namespace
}  // namespace zelt::git_sync
