#include <gtest/gtest.h>

#include "git_sync/repository/refused_paths.h"

namespace zelt::git_sync {
namespace {

TEST(RefusedPaths, GitMetadataAndClimbingNamesAreRefusedOnEverySystemAndLookalikesPass) {
  struct Case {
    std::string path;
    bool link;
    std::optional<std::string> refused;  // the path up to its refused name; none: written
  };
  const std::vector<Case> cases = {
      {"workspace/tools/.git/config", false, "workspace/tools/.git"},
      {"workspace/.git", false, "workspace/.git"},
      {"workspace/up/.GIT/config", false, "workspace/up/.GIT"},
      {".git/hooks/post-checkout", false, ".git"},
      {"../outside.txt", false, ".."},
      {"workspace/../escape.txt", false, "workspace/.."},
      {"workspace/./x", false, "workspace/."},
      // NTFS: trailing dots and blanks, an alternate stream, a backslash, the short name.
      {"workspace/.git./config", false, "workspace/.git."},
      {"workspace/.git . /config", false, "workspace/.git . "},
      {"workspace/.git::$INDEX_ALLOCATION/config", false, "workspace/.git::$INDEX_ALLOCATION"},
      {"workspace/.git\\config", false, "workspace/.git\\config"},
      {"workspace/GIT~1/config", false, "workspace/GIT~1"},
      // HFS: code points it leaves out of names.
      {"workspace/.g\u200cit/config", false, "workspace/.g\u200cit"},
      {"workspace/\ufeff.GIT/config", false, "workspace/\ufeff.GIT"},
      // A link named like .gitmodules; the same name as a plain file is written.
      {"workspace/.gitmodules", true, "workspace/.gitmodules"},
      {"workspace/GITMOD~1", true, "workspace/GITMOD~1"},
      {"workspace/.gitmodules", false, std::nullopt},
      {".gitattributes", false, std::nullopt},
      {"workspace/.gitignore", false, std::nullopt},
      {"workspace/.github/workflows/ci.yml", false, std::nullopt},
      {"workspace/.git-notes/a", false, std::nullopt},
      {"workspace/a.git/b", false, std::nullopt},
      {"workspace/git~2/x", false, std::nullopt},
      {"workspace/.../x", false, std::nullopt},
      {"records/kb_nodes/a:b.json", false, std::nullopt},
      {"workspace/g\u200cit/x", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto end = refused_path_end(c.path, c.link);
    if (c.refused) {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(c.path.substr(0, *end), *c.refused);
    } else {
      EXPECT_FALSE(end.has_value());
    }
  }
}

}  // namespace
}  // namespace zelt::git_sync
