/*
 * Pins the file name helpers with two tables of cases, each walked by a loop that prints the input
 * on a failure. The first table fixes the exact text that sanitizing yields, for ill-formed UTF-8
 * as well. The second asks three separate questions about one name, so a change to one rule shows
 * up without hiding behind the others.
 */
#include <gtest/gtest.h>

#include "core/utf8_text.h"
#include "sync/tables/file_names.h"

namespace zelt::sync {
namespace {

TEST(FileNamesTest, Sanitize) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"inv-1|equipment|e-2|cause", "inv-1_equipment_e-2_cause"},
      {"\xe4\xb8\xad\xe6\x96\x87", "__"},  // two Chinese characters
      {"Abc-1.2_x", "Abc-1.2_x"},
      {"a b/c\\d:e", "a_b_c_d_e"},
      {"", ""},
      {"\xf0\x9f\x98\x80.json", "_.json"},
      // Ill-formed UTF-8: one "_" per U+FFFD that the written text shows.
      {"a\xe4\xb8", "a_"},           // a cut-off sequence
      {"\x80\xbf", "__"},            // lone continuation bytes
      {"\xc0\x80", "__"},            // an over-long form
      {"\xed\xa0\x80.json", "___.json"},  // an encoded surrogate
      {"\xf8\x88\x80\x80\x80", "_____"},  // a five-byte form
  };
  for (const auto& c : cases) {
    // The raw bytes and their lossy UTF-8 form must give the same name, so it doesn't matter
    // whether a caller repaired the text first.
    EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
    EXPECT_EQ(sanitize_file_name(utf8_lossy(c.in)), c.out) << c.in;
  }
}

TEST(FileNamesTest, PlainPortableSafe) {
  struct Case {
    std::string name;
    bool plain, portable, safe;
  };
  // In these rows a safe name is also plain and portable, but "a b.pdf" is both and still not safe
  // because of its blank. Device names match in either case and up to the first dot: "con.txt" is
  // refused, "conx.txt" passes.
  const Case cases[] = {
      {"...", true, false, false},
      {".hidden", true, true, true},
      {"a/b", false, true, false},
      {"a\\b", false, true, false},
      {"", false, true, false},
      {".", false, false, false},
      {"..", false, false, false},
      {"CON", true, false, false},
      {"con.txt", true, false, false},
      {"Lpt9.log", true, false, false},
      {"com0", true, false, false},
      {"console", true, true, true},
      {"com10", true, true, true},
      {"lpt", true, true, true},
      {"conx.txt", true, true, true},
      {".con", true, true, true},
      {"name.", true, false, false},
      {"name ", true, false, false},
      {"a b.pdf", true, true, false},
      {"NUL.pdf", true, false, false},
      {"3f2b6c1e-8d1a-4b8e-9a77-2c1d5e6f7a8b.json", true, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_file_name(c.name), c.plain) << c.name;
    EXPECT_EQ(is_portable_file_name(c.name), c.portable) << c.name;
    EXPECT_EQ(is_safe_file_name(c.name), c.safe) << c.name;
  }
}

}  // namespace
}  // namespace zelt::sync
