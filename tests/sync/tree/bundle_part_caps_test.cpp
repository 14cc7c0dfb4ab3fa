// The files an import reads whole (records, tombstones, the manifest, member
// and other metadata files) each have a cap: one past it is left out of the
// unpacked tree and named, whether its entry stated its size truly or lied,
// while files the import copies from disk have none.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/error.h"
#include "support/test_core.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tree/tree_readers.h"
#include "sync/zip_fixtures.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;
using namespace testing_zip;

UnpackLimits small_caps() {
  UnpackLimits limits;
  limits.max_record_bytes = 1000;
  limits.max_metadata_bytes = 100;
  return limits;
}

TEST(BundlePartCapsTest, EachFileTheImportReadsWholeHasTheCapOfItsKindAndCopiedFilesHaveNone) {
  struct Case {
    const char* name;
    const char* part;  // "" for none
    std::uint64_t cap;
  };
  const Case cases[] = {
      {"records/kb_nodes/n-1.json", "record file", 1000},
      {"./records//kb_nodes/n-1.json", "record file", 1000},
      {"tombstones/kb_nodes/n-1.json", "tombstone", 100},
      {"members/u-1.json", "member file", 100},
      {"manifest.json", "manifest", 100},
      {"space.json", "metadata file", 100},
      {"name.json", "metadata file", 100},
      {"moved/kb_nodes/n-1.json", "metadata file", 100},
      {"restored/kb_nodes/n-1.json", "metadata file", 100},
      {"machines/m-1.json", "metadata file", 100},
      {"records/manifest.json", "record file", 1000},
      {"files/documents/manual.pdf", "", 0},
      {"workspace/notes.md", "", 0},
  };
  for (const auto& c : cases) {
    const auto cap = bundle_part_cap(c.name, small_caps());
    EXPECT_EQ(cap ? std::string(cap->part) : "", c.part) << c.name;
    if (cap) EXPECT_EQ(cap->bytes, c.cap) << c.name;
  }
  EXPECT_EQ(bundle_part_cap("records/kb_nodes/n-1.json")->bytes, 32u << 20);
  EXPECT_EQ(bundle_part_cap("tombstones/kb_nodes/n-1.json")->bytes, 1u << 20);
}

// Both ways of unpacking: the import's (small files held in memory) and all
// to disk.
enum class Way { Held, Disk };

struct Unpacked {
  std::vector<std::string> files;  // what a reader of the tree lists
  std::vector<std::string> on_disk;
  std::vector<std::string> skipped;
};

Unpacked unpack(const fs::path& bundle, const fs::path& dest, Way way) {
  create_dirs(dest);
  BundleReader reader(bundle, small_caps());
  Unpacked out;
  if (way == Way::Held) {
    out.files = list_files_under(reader.unpack(dest), "");
  } else {
    reader.extract_all(dest);
    out.files = list_files_recursive(dest);
  }
  out.on_disk = list_files_recursive(dest);
  for (const auto& part : reader.skipped_parts())
    out.skipped.push_back(part.name + " " + std::string(part.cap.part) + " " + std::to_string(part.cap.bytes));
  return out;
}

TEST(BundlePartCapsTest, AFilePastItsCapIsLeftOutAndNamedWhetherItsEntryStatedItsSizeOrLied) {
  testing::TempDir dir;
  // Longer than one read of the inflated data: a shorter lie is caught by the
  // zip reader itself once it reaches the entry's end.
  const std::string long_record(4 << 20, 'r');
  write_raw_zip(dir / "b.zip",
                {
                    {"manifest.json", "{}"},
                    {"records/kb_nodes/at-cap.json", std::string(1000, 'a')},
                    {"records/kb_nodes/past-cap.json", std::string(1001, 'b'), kZstd},
                    // Says 10 bytes, gives 4 MiB: counted as it inflates.
                    {.name = "records/kb_nodes/liar.json",
                     .bytes = long_record,
                     .method = kZstd,
                     .stated_size = 10},
                    {"tombstones/kb_nodes/t-1.json", std::string(101, 't')},
                    {"members/u-1.json", std::string(100, 'm')},
                    {"files/documents/manual.pdf", std::string(5000, 'p')},
                    {"records/kb_nodes/after.json", "{}"},
                });
  for (const Way way : {Way::Held, Way::Disk}) {
    SCOPED_TRACE(way == Way::Held ? "held" : "disk");
    const fs::path dest = dir / (way == Way::Held ? "held" : "disk");
    const Unpacked u = unpack(dir / "b.zip", dest, way);
    EXPECT_EQ(u.skipped, (std::vector<std::string>{"records/kb_nodes/past-cap.json record file 1000",
                                                   "records/kb_nodes/liar.json record file 1000",
                                                   "tombstones/kb_nodes/t-1.json tombstone 100"}));
    EXPECT_EQ(u.files, (std::vector<std::string>{"files/documents/manual.pdf", "manifest.json", "members/u-1.json",
                                                 "records/kb_nodes/after.json", "records/kb_nodes/at-cap.json"}));
    for (const auto& file : u.on_disk)
      EXPECT_NE(std::find(u.files.begin(), u.files.end(), file), u.files.end()) << file;
  }
}

TEST(BundlePartCapsTest, AnEntryNamedLikeOneLeftOutIsRefusedAsATwin) {
  testing::TempDir dir;
  write_raw_zip(dir / "b.zip", {{"records/kb_nodes/n-1.json", std::string(2000, 'x')},
                                {"records//kb_nodes/n-1.json", "{}"}});
  for (const Way way : {Way::Held, Way::Disk}) {
    const fs::path dest = dir / (way == Way::Held ? "held" : "disk");
    try {
      unpack(dir / "b.zip", dest, way);
      ADD_FAILURE() << "unpacked";
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(),
                "IO error: The bundle was not imported: an entry is there twice (records//kb_nodes/n-1.json).");
    }
  }
}

}  // namespace
}  // namespace zelt::sync
