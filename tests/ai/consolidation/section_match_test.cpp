// Two copies of a document pair their sections by the words of the titles and
// the pages they span; the score is a double, and the threshold is exact.
#include <gtest/gtest.h>

#include "ai/consolidation/document_sections.h"
#include "ai/consolidation/title_tokens.h"

namespace zelt::ai {
namespace {

using Tokens = std::set<std::string>;

TEST(TitleTokensTest, Table) {
  struct Case {
    std::string title;
    Tokens tokens;
  };
  const Case cases[] = {
      {"Pump Maintenance", {"pump", "maintenance"}},
      {"pump-maintenance", {"pump", "maintenance"}},
      {"Oil", {"oil"}},
      {"oil OIL oil", {"oil"}},
      {"A to Z of it", {}},
      {"step_12: valve/seal", {"step", "valve", "seal"}},
      {"Ölwechsel über 100 °C", {"ölwechsel", "über", "100"}},
      {"ÉÉ", {"éé"}},          // two non-ASCII letters are four bytes
      {"ΟΔΟΣ", {"οδο\u03c2"}},  // full lower-casing gives the final sigma
      {"Ⅻ rev", {"ⅻ", "rev"}},  // a letter-number counts as a digit (and is three bytes)
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(title_tokens(c.title), c.tokens) << c.title;
}

DocumentSection section(std::string id, std::string title, std::optional<std::int64_t> start = std::nullopt,
                        std::optional<std::int64_t> end = std::nullopt) {
  return DocumentSection{std::move(id), std::move(title), start, end};
}

TEST(SectionMatchTest, ScoresAreDoublesAndTheThresholdIsExact) {
  // Ten tokens, one shared: Jaccard 0.1; overlapping pages reach exactly 0.4.
  const auto tenth = section("d", "alpha bravo charlie delta echo foxtrot golf hotel india", 1, 2);
  const auto one_shared = section("k", "alpha juliet", 2, 3);
  EXPECT_EQ(section_match_score(tenth, one_shared), 0.1 + 0.3);
  EXPECT_EQ(best_section_match(tenth, {one_shared}), "k");
  // Three of five shared: 0.6; disjoint pages give 0.39999999999999997.
  const auto three = section("d", "alpha bravo charlie delta", 1, 2);
  const auto of_five = section("k", "alpha bravo charlie echo", 5, 6);
  EXPECT_EQ(section_match_score(three, of_five), 0.6 - 0.2);
  EXPECT_LT(section_match_score(three, of_five), 0.4);
  EXPECT_EQ(best_section_match(three, {of_five}), std::nullopt);
}

TEST(SectionMatchTest, PageRuleTable) {
  struct Case {
    std::string name;
    DocumentSection drop, keep;
    double score;
  };
  const Case cases[] = {
      {"touching ranges overlap", section("d", "pump seal", 5, 7), section("k", "pump seal", 7, 9), 1.3},
      {"disjoint ranges", section("d", "pump seal", 5, 6), section("k", "pump seal", 7, 9), 0.8},
      {"a missing bound leaves the score", section("d", "pump seal", 5, std::nullopt), section("k", "pump seal", 7, 9),
       1.0},
      {"empty token sets", section("d", "ab", 1, 1), section("k", "cd", 1, 1), 0.3},
      {"negative", section("d", "pump", 1, 1), section("k", "seal", 3, 4), -0.2},
      {"Jaccard 0.25, overlapping", section("d", "pump seal", 1, 2), section("k", "pump valve gear", 2, 3), 0.55},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(section_match_score(c.drop, c.keep), c.score) << c.name;
  EXPECT_EQ(best_section_match(section("d", "ab", 1, 1), {section("k", "cd", 1, 1)}), std::nullopt);
  EXPECT_EQ(best_section_match(section("d", "pump seal", 1, 2), {section("k", "pump valve gear", 5, 6)}),
            std::nullopt);  // 0.05
}

TEST(SectionMatchTest, TheFirstBestSectionWins) {
  const auto drop = section("d", "Pump Seal");
  EXPECT_EQ(best_section_match(drop, {}), std::nullopt);
  EXPECT_EQ(best_section_match(drop, {section("k1", "pump seal"), section("k2", "PUMP-SEAL")}), "k1");
  EXPECT_EQ(best_section_match(drop, {section("k0", "gear"), section("k1", "pump"), section("k2", "pump seal")}),
            "k2");
  // 0.5 + 0.3 against 1.0 - 0.2: equal, so the section read first stays.
  const auto paged = section("d", "pump seal", 1, 1);
  EXPECT_EQ(best_section_match(paged, {section("k0", "pump", 1, 1), section("k1", "pump seal", 9, 9)}), "k0");
}

}  // namespace
}  // namespace zelt::ai
