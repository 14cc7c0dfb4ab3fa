// The names a machine is matched by, and the alias list of two registry rows
// of one machine merged into one.
#include <gtest/gtest.h>

#include "sync/space/share/machine_names.h"
#include "sync/space/share/registry_aliases.h"

namespace zelt::sync {
namespace {

// Only the bytes A to Z are lowered, so "Prüfpresse-Ä" becomes "prüfpresse-Ä" with its last letter
// untouched. The key comes first in the result, and an alias text that cannot be used still leaves
// the key as a name.
TEST(MachineNamesTest, KeyAndTextAliasesFoldedForAsciiLettersOnly) {
  struct Case {
    const char* name;
    const char* key;
    const char* aliases;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"text aliases after the key", "Press", R"(["Press Alias","FEEDER"])", {"press", "press alias", "feeder"}},
      {"a non-ASCII letter keeps its case", "Ärm", R"(["Prüfpresse-Ä"])", {"Ärm", "prüfpresse-Ä"}},
      {"other elements are skipped", "press", R"([3, null, {"a":"b"}, "P2"])", {"press", "p2"}},
      {"text that is not JSON", "press", "not json", {"press"}},
      {"JSON that is not an array", "press", R"({"a":"b"})", {"press"}},
  };
  for (const auto& c : cases) EXPECT_EQ(machine_names(c.key, c.aliases), c.names) << c.name;
}

// The list grows across calls, and a name is compared after folding: in the second call "PRESS"
// and "p-1" are already there as "press" and "p-1", so only "P-2" adds an entry.
TEST(MachineNamesTest, AddedNamesAreNotRepeated) {
  std::vector<std::string> names;
  add_machine_names(names, "press", R"(["P-1","Press"])");
  add_machine_names(names, "PRESS", R"(["p-1","P-2"])");
  EXPECT_EQ(names, (std::vector<std::string>{"press", "p-1", "p-2"}));
  EXPECT_EQ(text_array_json(names), R"(["press","p-1","p-2"])");
}

// Unlike the matching names, registry aliases are compared as they stand, without folding, and
// elements that are not text take part too: for "[1]" and "[1.0,1]" the 1.0 is appended and the 1
// dropped.
TEST(RegistryAliasesTest, TargetFirstThenTheMovingRowsNewOnes) {
  struct Case {
    const char* name;
    const char* kept;
    const char* merging;
    const char* merged;
  };
  const Case cases[] = {
      {"no repeats, target first", R"(["P-1","Press Alias"])", R"(["Press Alias","P-2"])",
       R"(["P-1","Press Alias","P-2"])"},
      {"another letter case is another alias", R"(["press"])", R"(["Press"])", R"(["press","Press"])"},
      {"repeats within the moving row", "[]", R"(["a","a"])", R"(["a"])"},
      {"an integer is not a float", "[1]", "[1.0,1]", "[1,1.0]"},
      {"unreadable target text counts as []", "{bad", R"(["x"])", R"(["x"])"},
      {"unreadable moving text counts as []", R"(["a"])", "nope", R"(["a"])"},
      {"a JSON object counts as []", R"({"a":1})", R"(["b"])", R"(["b"])"},
  };
  // The comparison is on the written text, so element order and the compact form without spaces
  // count as well.
  for (const auto& c : cases) EXPECT_EQ(merge_registry_aliases(c.kept, c.merging), c.merged) << c.name;
}

}  // namespace
}  // namespace zelt::sync
