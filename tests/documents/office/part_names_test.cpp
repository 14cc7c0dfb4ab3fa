/*
 * Checks two string helpers for the names of parts in an Office archive. One derives a number from
 * the digits of a name, the other joins a relationship's target to the folder of the part that
 * holds it. Both run over tables of literal strings, and no archive is opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "documents/office/part_names.h"

namespace zelt {
namespace {

TEST(PartNamesTest, ThePartNumberIsEveryDigitOfTheNameInOrder) {
  struct Case {
    const char* name;
    std::uint32_t number;
  };
  // Digits of folder names count too: "ppt2/slides/slide1.xml" gives 2 then 1, so 21. A number
  // past 32 bits gives 0, the same answer as a name without digits.
  const Case cases[] = {
      {"ppt/slides/slide12.xml", 12},
      {"ppt/slides/slide1.xml", 1},
      {"ppt/slides/slide007.xml", 7},
      {"ppt/notesSlides/notesSlide3.xml", 3},
      {"ppt/slides/slide.xml", 0},
      {"ppt2/slides/slide1.xml", 21},
      {"ppt/slides/slide4294967295.xml", 4294967295u},
      {"ppt/slides/slide4294967296.xml", 0},
      {"ppt/slides/slide99999999999999999999.xml", 0},
      {"ppt/slides/slide\xd9\xa3.xml", 0},  // an Arabic-Indic three is no ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(documents::part_name_number(c.name), c.number) << c.name;
}

TEST(PartNamesTest, ATargetResolvesToANameInsideTheArchive) {
  struct Case {
    const char* base;
    const char* target;
    const char* resolved;
  };
  // A target with leading slashes ignores the base and loses the slashes. Backslashes are ordinary
  // characters and part no folders.
  const Case cases[] = {
      {"ppt/slides", "../media/image3.png", "ppt/media/image3.png"},
      {"word", "media/image1.png", "word/media/image1.png"},
      {"ppt/slides", "", "ppt/slides/"},
      {"ppt/slides", "/ppt/media/a.png", "ppt/media/a.png"},
      {"ppt/slides", "///ppt/media/a.png", "ppt/media/a.png"},
      {"word", "../media/a.png", "media/a.png"},
      {"/word", "../media/a.png", "media/a.png"},
      // Only one "../" is resolved: the rest stays part of the name.
      {"ppt/slides", "../../../etc/hostname", "ppt/../../etc/hostname"},
      {"word", "/etc/hostname", "etc/hostname"},
      {"word", "..\\..\\etc\\hostname", "word/..\\..\\etc\\hostname"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(documents::resolve_part_target(c.base, c.target), c.resolved) << c.base << " + " << c.target;
}

}  // namespace
}  // namespace zelt
