// An import unpacks a bundle holding its small files in memory; what it then
// lists and reads, and how an odd bundle fails, must be what it would be with
// every entry written to disk.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/error.h"
#include "support/test_core.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tree/sync_tree.h"
#include "sync/tree/tree_readers.h"
#include "sync/zip_fixtures.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;
using namespace testing_zip;

std::string error_of(const std::function<void()>& step) {
  try {
    step();
    return "";
  } catch (const AppError& e) {
    return e.display();
  }
}

// Everything a reader can see of a tree: the listing, each file's bytes, and
// the answers for a missing file, a folder and a path through a file.
std::vector<std::string> seen(const SyncTree& tree) {
  std::vector<std::string> out;
  const auto files = list_files_under(tree, "");
  for (const auto& path : files) out.push_back(path + " = " + read_text_under(tree, path));
  for (const auto* rel : {"records/kb_nodes", "records/kb_nodes/", "records/missing.json", "records", "manifest.json/x",
                          "records/kb_nodes/a/n.json"}) {
    out.push_back(std::string("read ") + rel + ": " + error_of([&] { read_text_under(tree, rel); }));
    out.push_back(std::string("list ") + rel + ": " + error_of([&] {
                    for (const auto& path : list_files_under(tree, rel)) out.push_back(path);
                  }));
  }
  return out;
}

TEST(HeldUnpackTest, HeldFilesListReadAndFailAsFilesOnDisk) {
  const std::string big(3 << 20, 'b');
  struct Case {
    const char* label;
    std::vector<ZipEntry> entries;
  };
  const Case cases[] = {
      {"a bundle",
       {{"manifest.json", "{}"},
        {"records/kb_nodes/a.json", "1"},
        {"records/kb_nodes/a/n.json", "2"},
        {"records/kb_nodes/a-b.json", "3"},
        {"records/kb_nodes/big.json", big},
        {"./records//kb_nodes/./c.json", "4"},
        {"files/documents/m.pdf", "pdf"},
        {"workspace/notes.md", "md"},
        {"files/", "", Kind::Folder},
        {"empty/", "", Kind::Folder}}},
      {"a file where a folder goes", {{"records/x", "1"}, {"records/x/y.json", "2"}}},
      {"a folder entry over a file", {{"records/x", "1"}, {"records/x/", "", Kind::Folder}}},
      {"a file over a folder entry", {{"records/x/", "", Kind::Folder}, {"records/x", "1"}}},
      {"a file twice", {{"records/x.json", "1"}, {"records/x.json", "2"}}},
      {"a name too long", {{"records/" + std::string(300, 'n') + ".json", "1"}}},
      {"a folder name too long", {{"records/" + std::string(300, 'n') + "/", "", Kind::Folder}}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    write_zip(dir / "b.zip", c.entries);
    create_dirs(dir / "disk");
    create_dirs(dir / "held");
    const auto on_disk = error_of([&] { BundleReader(dir / "b.zip").extract_all(dir / "disk"); });
    std::optional<SyncTree> held;
    const auto in_memory = error_of([&] { held = BundleReader(dir / "b.zip").unpack(dir / "held"); });
    EXPECT_EQ(in_memory, on_disk) << c.label;
    if (!on_disk.empty()) continue;
    ASSERT_TRUE(held) << c.label;
    EXPECT_EQ(seen(*held), seen(SyncTree(dir / "disk"))) << c.label;
    // What the import copies from disk is there.
    EXPECT_EQ(list_files_recursive(dir / "held/files"), list_files_recursive(dir / "disk/files")) << c.label;
    EXPECT_EQ(list_files_recursive(dir / "held/workspace"), list_files_recursive(dir / "disk/workspace")) << c.label;
  }
}

}  // namespace
}  // namespace zelt::sync
