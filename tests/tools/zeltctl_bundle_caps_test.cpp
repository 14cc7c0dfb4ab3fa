// A bundle of about a megabyte whose record file inflates to a gibibyte of
// zeros, and one whose entry says a few bytes and inflates to 64 MiB, imported
// by a zeltctl held to 768 MiB of address space, less than the gibibyte: both
// files are left out with a warning naming them, and the rest of the bundle is
// imported. glibc is held to two arenas, since each arena it adds for threads
// that meet in malloc reserves 64 MiB: on a busy machine with many cores those
// reservations, not what the import holds, would reach the limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tree/tree_readers.h"
#include "sync/zip_fixtures.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using namespace sync::testing_zip;
using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;
using testing_ctl::sql;

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

const std::string kSignInForImport = "git_sync_set_context " + args({{"org_id", "org-1"}});

// The entries of a bundle as they are, to be written again beside others.
std::vector<RawEntry> entries_of(const fs::path& bundle, const fs::path& scratch) {
  create_dirs(scratch);
  sync::BundleReader(bundle).extract_all(scratch);
  std::vector<RawEntry> entries;
  for (const auto& path : sync::list_files_recursive(scratch))
    entries.push_back(RawEntry{path, read_file_or_throw(scratch / path)});
  return entries;
}

RawEntry zeros_entry(const std::string& name, std::uint64_t size, std::optional<std::uint32_t> stated_size) {
  std::uint32_t crc = 0;
  RawEntry entry{.name = name, .bytes = "", .method = kDeflated};
  entry.stored = deflated_zeros(size, crc);
  entry.stated_size = stated_size ? *stated_size : static_cast<std::uint32_t>(size);
  entry.stated_crc = crc;
  return entry;
}

TEST(ZeltctlBundleCapsTest, AGibibyteRecordFileIsLeftOutWithAWarningWithinLessMemoryThanItWouldTake) {
  testing::TempDir dir;
  const std::string node =
      sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES ('n-1', "
          "'org-1', 'fact', 'Pump seal', '', '2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z')");
  const auto lab = run_lines(
      dir / "lab",
      {kSignInForImport, node,
       "sync_export_bundle " + args({{"org_id", "org-1"}, {"dest_path", (dir / "good.zip").string()}})});
  ASSERT_EQ(lab.size(), 3u);
  ASSERT_TRUE(ok_value(lab[2]).is_object());

  auto entries = entries_of(dir / "good.zip", dir / "unpacked");
  entries.push_back(zeros_entry("records/kb_nodes/n-huge.json", 1024 * kMebibyte, std::nullopt));
  entries.push_back(zeros_entry("records/kb_nodes/n-liar.json", 64 * kMebibyte, 200));
  write_raw_zip(dir / "hostile.zip", entries);
  EXPECT_LT(fs::file_size(dir / "hostile.zip"), 2 * kMebibyte);

  const std::string launcher = "prlimit --as=" + std::to_string(768 * kMebibyte) + " -- env MALLOC_ARENA_MAX=2 ";
  const auto bench = run_lines(dir / "bench",
                               {kSignInForImport,
                                "sync_import_bundle " +
                                    args({{"org_id", "org-1"}, {"src_path", (dir / "hostile.zip").string()}}),
                                sql("SELECT title FROM kb_nodes WHERE org_id = 'org-1' ORDER BY id", Json::array(),
                                    "values")},
                               launcher);
  ASSERT_EQ(bench.size(), 3u);
  const Json report = ok_value(bench[1]);
  const std::string past_cap = ": it is larger than the 32 MiB a record file may hold.";
  EXPECT_EQ(report["warnings"], Json::array({"Skipped records/kb_nodes/n-huge.json" + past_cap,
                                             "Skipped records/kb_nodes/n-liar.json" + past_cap}));
  EXPECT_EQ(report["per_table"]["kb_nodes"]["inserted"], 1);
  EXPECT_EQ(ok_value(bench[2])["rows"], Json::array({Json::array({"Pump seal"})}));
}

}  // namespace
}  // namespace zelt
