/*
 * Runs pairs of texts through merge_paragraphs and compares the joined text exactly, so separators
 * and leftover white space count as much as the paragraphs themselves.
 */
#include <gtest/gtest.h>

#include "sync/merge/paragraph_merge.h"

namespace zelt::sync {
namespace {

TEST(ParagraphMergeTest, Cases) {
  struct Case {
    const char* name;
    const char* base;
    const char* other;
    const char* expected;
  };
  const Case cases[] = {
      {"new paragraphs follow the base", "A\n\nB", "B\n\nC", "A\n\nB\n\nC"},
      {"empty pieces and surrounding blanks are dropped", "", "  A  \n\n\n\n B\t", "A\n\nB"},
      {"a paragraph inside a longer one is present", "red pump", "pump", "red pump"},
      {"only the base's trailing white space goes", "  A\n\nB\n\n\n", "", "  A\n\nB"},
      {"a repeated paragraph is added once", "A", "C\n\nC\n\nA", "A\n\nC"},
      {"a text without separators is one piece", "A", "line one\nline two", "A\n\nline one\nline two"},
      {"an empty base takes the other's paragraphs in order", "", "B\n\nA", "B\n\nA"},
  };
  // The case name is streamed into the failure text because one TEST covers the whole table, and
  // EXPECT_EQ lets the later cases run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(merge_paragraphs(c.base, c.other), c.expected) << c.name;
}

}  // namespace
}  // namespace zelt::sync
