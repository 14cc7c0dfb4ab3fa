/*
 * Checks two kinds of migration helper on plain strings, without a database: folding the texts of
 * duplicate index rows into one, and cutting a UNIQUE rule out of a table definition.
 */
#include <gtest/gtest.h>

#include "seed/migrations/account_blind_unique.h"
#include "seed/migrations/knowledge_index_fold.h"

namespace zelt {
namespace {

using migrations::IndexTexts;

TEST(MigrationTextsTest, FoldAppendsContentOnceAndPendingAlways) {
  struct Case {
    IndexTexts kept;
    std::vector<IndexTexts> others;
    IndexTexts folded;
  };
  // In the first case "B" is trimmed and appended while "A" is dropped, being there already. In
  // the last one the pending text p1 is appended twice, since repeats are kept there. A sole
  // pending text is taken over with its spaces.
  const Case cases[] = {
      {{"A  ", ""}, {{" B ", ""}, {"A", ""}}, {"A\n\nB", ""}},
      {{"A", ""}, {{"", ""}, {"   ", ""}}, {"A", ""}},
      {{"", "  "}, {{"", " p1 "}}, {"", " p1 "}},
      {{"x", "p0 \n"}, {{"", " p1 "}, {"", "p1"}}, {"x", "p0\n\np1\n\np1"}},
  };
  for (const auto& c : cases) {
    const auto out = migrations::fold_index_texts(c.kept, c.others);
    EXPECT_EQ(out.content_md, c.folded.content_md);
    EXPECT_EQ(out.pending_additions_md, c.folded.pending_additions_md);
  }
}

TEST(MigrationTextsTest, AccountBlindUniquenessIsCutFromTheDefinitions) {
  EXPECT_EQ(migrations::system_indexes_without_unique(
                "CREATE TABLE system_indexes (\n  id TEXT PRIMARY KEY,\n  equipment_key TEXT NOT NULL UNIQUE,\n  x TEXT\n)"),
            "CREATE TABLE system_indexes (\n  id TEXT PRIMARY KEY,\n  equipment_key TEXT NOT NULL,\n  x TEXT\n)");
  // A definition without the rule gives nullopt instead of an unchanged copy.
  EXPECT_EQ(migrations::system_indexes_without_unique("CREATE TABLE system_indexes (equipment_key TEXT NOT NULL)"),
            std::nullopt);
  // The comma before UNIQUE goes with it, as a comma left before the closing parenthesis would be
  // a syntax error.
  EXPECT_EQ(migrations::knowledge_indexes_without_unique(
                "CREATE TABLE knowledge_indexes (\n  id TEXT,\n  created_at TEXT , \n  UNIQUE(equipment_key, index_key)\n)"),
            "CREATE TABLE knowledge_indexes (\n  id TEXT,\n  created_at TEXT \n)");
  EXPECT_EQ(migrations::knowledge_indexes_without_unique("CREATE TABLE knowledge_indexes (id TEXT)"), std::nullopt);
}

}  // namespace
}  // namespace zelt
