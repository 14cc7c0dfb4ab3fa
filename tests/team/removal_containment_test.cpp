// Removing a left space's data cannot be undone, so nothing outside the data
// directory may be reached: not through links inside it, not through a
// document path from the records, not through a folder of it that is itself a
// link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "team/left_space_fixture.h"

namespace zelt::team {
namespace {

using testing_left::kTeamA;
using testing_left::LeftSpaceData;
using testing_left::put_file;

// Moves the folder's entries to the target and puts a directory link where the folder was, so the
// same files are now reached by a path that leads out of the data directory. The order matters:
// fs::remove deletes a directory only when it is empty, and the link cannot be made while the
// folder still has its name.
void replace_by_link(const fs::path& folder, const fs::path& target) {
  fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(folder)) fs::rename(entry.path(), target / entry.path().filename());
  fs::remove(folder);
  fs::create_directory_symlink(target, folder);
}

TEST(RemovalContainmentTest, NothingOutsideTheDataDirectoryIsTouched) {
  struct Case {
    std::string what;
    std::function<void(LeftSpaceData&)> arrange;
  };
  const std::vector<Case> cases = {
      {"a link inside the workspace folder",
       [](auto& f) { fs::create_directory_symlink(f.outside, f.workspace() / "to-outside"); }},
      {"a figures folder that is a link",
       [](auto& f) {
         // The real figures folder has to go first, since a link cannot be created over an
         // existing path.
         fs::remove_all(f.data / "figures/doc-a");
         fs::create_directory_symlink(f.outside, f.data / "figures/doc-a");
       }},
      {"a document path climbing out",
       [](auto& f) {
         // As text this path starts with the documents folder, but its two ".." steps lead to the
         // outside folder next to the data directory. Comparing prefixes without resolving the
         // path would let it through.
         f.sql("UPDATE kb_documents SET file_path = '" + (f.data / "documents/../../outside/x.pdf").string() +
               "' WHERE id = 'doc-a';");
       }},
      {"a document path outside",
       [](auto& f) {
         f.sql("UPDATE kb_documents SET file_path = '" + (f.outside / "x.pdf").string() + "' WHERE id = 'doc-a';");
       }},
      {"a document path through a link in documents",
       [](auto& f) {
         // Here the path has no ".." at all; only following the link shows that the file lies
         // outside.
         fs::create_directory_symlink(f.outside, f.data / "documents/linked");
         f.sql("UPDATE kb_documents SET file_path = '" + (f.data / "documents/linked/x.pdf").string() +
               "' WHERE id = 'doc-a';");
       }},
      {"the workspace folder is a link", [](auto& f) { replace_by_link(f.data / "workspace", f.outside / "ws"); }},
      {"the figures folder is a link", [](auto& f) { replace_by_link(f.data / "figures", f.outside / "figs"); }},
      {"the team sync folders are a link",
       [](auto& f) { replace_by_link(f.data / "sync/spaces", f.outside / "spaces"); }},
  };
  for (const auto& c : cases) {
    LeftSpaceData f;
    c.arrange(f);
    // Comes after arrange, because the cases with replace_by_link move files into the outside
    // folder themselves.
    f.take_sentinel();
    const Answer a = f.t.call("space_remove_data", dump_compact(Json{{"args", {{"org_id", kTeamA}}}}));
    ASSERT_TRUE(a.ok) << c.what << ": " << a.value;
    EXPECT_TRUE(f.outside_intact()) << c.what;
    // A path that must not be followed does not stop the removal: the command succeeds and the
    // space's rows still go.
    EXPECT_EQ(f.count(std::string("SELECT count(*) FROM kb_nodes WHERE org_id = '") + kTeamA + "'"), 0) << c.what;
  }
}

}  // namespace
}  // namespace zelt::team
