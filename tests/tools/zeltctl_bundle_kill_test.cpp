// A bundle export killed part-way, as a power cut or `kill -9` ends it, over a
// good bundle of the same name: whenever the kill comes, the bundle there is
// the earlier one, byte for byte, or the new one whole; and the half-written
// files of killed exports are gone once an export runs to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tree/tree_readers.h"
#include "tools/zeltctl_lines.h"
#include "tools/zeltctl_process.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;
using testing_ctl::sql;
using testing_ctl::ZeltctlProcess;

const std::string kSignInForExports = "git_sync_set_context " + args({{"org_id", "org-1"}});

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The bundle's files when it reads as a whole bundle; empty when it does not.
std::vector<std::string> files_of(const fs::path& bundle, const fs::path& scratch) {
  fs::remove_all(scratch);
  create_dirs(scratch);
  try {
    sync::BundleReader reader(bundle);
    reader.extract_all(scratch);
    return sync::list_files_recursive(scratch);
  } catch (const AppError&) {
    return {};
  }
}

TEST(ZeltctlBundleKillTest, AnExportKilledAtAnyMomentLeavesTheEarlierBundleWholeAndItsLeftoversGoLater) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path out = dir / "out";
  const fs::path bundle = out / "space.zip";
  // Fifteen hundred notes of noise, which deflate slowly: an export long
  // enough for a kill to land inside it.
  const std::string export_line =
      "sync_export_bundle " + args({{"org_id", "org-1"}, {"dest_path", bundle.string()}});
  const auto filled = run_lines(
      data, {kSignInForExports,
             sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                 "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
                 "SELECT 'n-' || i, 'org-1', 'fact', 'Note ' || i, hex(randomblob(1500)), "
                 "'2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z' FROM n"),
             export_line});
  ASSERT_EQ(filled.size(), 3u);
  ASSERT_EQ(ok_value(filled[2])["per_table"]["kb_nodes"], 1500);
  std::string good = read_file_or_throw(bundle);
  const auto good_files = files_of(bundle, dir / "scratch");
  ASSERT_GT(good_files.size(), 1500u);

  // How long one export takes here.
  const std::chrono::milliseconds whole(std::max<std::int64_t>(ok_value(filled[2])["duration_ms"].get<std::int64_t>(), 1));
  std::mt19937 random(126);
  std::uniform_real_distribution<double> moment(0.1, 0.95);
  int killed_while_writing = 0;
  for (int round = 0; round < 6; ++round) {
    const double at = moment(random);
    SCOPED_TRACE(::testing::Message() << "round " << round << ", killed at " << at << " of " << whole.count()
                                      << " ms");
    ZeltctlProcess ctl({"--data-dir", data.string()});
    ASSERT_EQ(ctl.ask(kSignInForExports).rfind("ok", 0), 0u);
    ctl.send(export_line);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(at * 1000 * whole.count())));
    ctl.kill();

    const std::string now = read_file_or_throw(bundle);
    if (now == good) {
      // Killed before its end: the earlier bundle is untouched, and what the
      // export had written lies hidden beside it.
      if (names_in(out).size() > 1) ++killed_while_writing;
      continue;
    }
    // Killed after its end: the new bundle is whole.
    EXPECT_EQ(files_of(bundle, dir / "scratch"), good_files);
    good = now;
  }
  EXPECT_GE(killed_while_writing, 1) << "no kill landed while the bundle was written";

  const auto finished = run_lines(data, {kSignInForExports, export_line});
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(ok_value(finished[1])["per_table"]["kb_nodes"], 1500);
  EXPECT_EQ(files_of(bundle, dir / "scratch"), good_files);
  EXPECT_EQ(names_in(out), std::vector<std::string>{"space.zip"});
}

}  // namespace
}  // namespace zelt
