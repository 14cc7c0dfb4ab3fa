/*
 * Checks which PDFium library is chosen, when it is refused and what the error says. The search
 * result is kept in the cell of a TestPdfium, so the first find_pdfium_dir call or read decides
 * for all later ones on that cell. That is why a fresh TestPdfium is made wherever a new search is
 * wanted. Binding is tested apart from the search by handing a folder straight to bind_error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/error.h"
#include "core/files.h"
#include "documents/pdf/pdfium_library.h"
#include "documents/pdf/pdfium_location.h"
#include "documents/pdf/read_pdf_units.h"
#include "support/pdf_fixtures.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::TestPdfium;

// A resource folder whose PDFium folder holds `library` as its libpdfium.so.
fs::path resources_with(const testing::TempDir& dir, const std::string& name, const std::string& library) {
  const auto folder = dir / name / "pdfium" / "linux-x64";
  create_dirs(folder);
  write_file_atomic(folder / "libpdfium.so", library);
  return dir / name;
}

// Gives "bound" on success, else the AppError's message, so that a test can compare either outcome
// as text.
std::string bind_error(const std::optional<fs::path>& folder, const std::string& system_library) {
  try {
    documents::PdfiumLibrary::bind(folder, system_library);
  } catch (const AppError& e) {
    return e.message();
  }
  return "bound";
}

TEST(PdfiumLocationTest, TheResourceFolderComesFirstAndIsSearchedOnce) {
  ZELT_REQUIRE_PDFIUM();
  testing::TempDir dir;
  // The file exists but cannot be loaded, so a search that goes by the file's presence picks it
  // and only binding fails.
  const auto broken = resources_with(dir, "broken", "not an ELF file");
  const auto good = resources_with(dir, "good", read_file_or_throw(testing::build_pdfium_dir() / "libpdfium.so"));
  const auto broken_library = broken / "pdfium" / "linux-x64" / "libpdfium.so";
  TestPdfium pdfium({testing::build_pdfium_dir()});

  const auto units = documents::read_pdf_units(pdfium.access, broken, testing::PdfFixtures::get().scanned,
                                               std::nullopt, std::nullopt);
  // The broken copy was taken over the good build-tree one, so the object model read the page.
  EXPECT_TRUE(units.units.at(0).image_refs.empty());
  // The warning must name the broken file's full path in parentheses, which proves that this copy
  // was tried and not the build tree's.
  bool warned = false;
  for (const auto& line : pdfium.lines->lines())
    warned |= line.message.find("pdfium unavailable: ") != std::string::npos &&
              line.message.find("(" + broken_library.string() + ")") != std::string::npos;
  EXPECT_TRUE(warned);
  // rfind with position 0 matches at the very start only, so a result of 0 means that the message
  // begins with this prefix.
  EXPECT_EQ(bind_error(broken / "pdfium" / "linux-x64", "unused").rfind("pdfium unavailable: ", 0), 0u);

  // Set once: a later caller's resource folder is not looked at.
  EXPECT_EQ(documents::find_pdfium_dir(pdfium.cell, pdfium.config, good), broken / "pdfium" / "linux-x64");
  TestPdfium fresh({testing::build_pdfium_dir()});
  // The config of `fresh` names the build tree, which also has a library, yet the resource folder
  // wins. The next call passes `broken` and still gets `good`, since the cell is already set.
  EXPECT_EQ(documents::find_pdfium_dir(fresh.cell, fresh.config, good), good / "pdfium" / "linux-x64");
  EXPECT_EQ(documents::find_pdfium_dir(fresh.cell, fresh.config, broken), good / "pdfium" / "linux-x64");
}

TEST(PdfiumLocationTest, WithoutAnyFolderTheSystemSearchIsAskedAndItsFailureNamesNoPath) {
  testing::TempDir empty;
  TestPdfium pdfium({empty.path()});
  EXPECT_EQ(documents::find_pdfium_dir(pdfium.cell, pdfium.config, empty / "no-resources"), std::nullopt);
  const auto error = bind_error(std::nullopt, "libpdfium-missing-for-tests.so");
  EXPECT_EQ(error.rfind("pdfium unavailable: ", 0), 0u);
  // A refused file is named as "(/path/libpdfium.so)", so "(/" would betray a path where no folder
  // was given.
  EXPECT_EQ(error.find("(/"), std::string::npos) << error;
}

// A library someone else could have written runs their code in this process.
TEST(PdfiumLocationTest, ALibraryOthersMayWriteOrAnotherUserOwnsIsNotLoaded) {
  ZELT_REQUIRE_PDFIUM();
  struct Case {
    const char* what;
    mode_t mode;
    bool other_owner;
    const char* error;
  };
  // 0664 adds the write bit for the group and 0646 the one for all others, so each bit is tested
  // alone. 0644 has neither, which leaves the owner as the only reason to refuse.
  const Case cases[] = {
      {"group-writable", 0664, false, "the library file may be written by others than its owner"},
      {"world-writable", 0646, false, "the library file may be written by others than its owner"},
      {"another user's", 0644, true, "the library file belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.other_owner && ::geteuid() != 0) continue;  // only root can give a file away
    testing::TempDir dir;
    const auto folder = dir / "lib";
    create_dirs(folder);
    fs::copy_file(testing::build_pdfium_dir() / "libpdfium.so", folder / "libpdfium.so");
    // chmod sets the exact mode whatever the umask is, which the mode of a copied file would not
    // guarantee.
    ASSERT_EQ(::chmod((folder / "libpdfium.so").c_str(), c.mode), 0);
    if (c.other_owner) {
      ASSERT_EQ(::chown((folder / "libpdfium.so").c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(bind_error(folder, "unused"),
              std::string("pdfium unavailable: ") + c.error + " (" + (folder / "libpdfium.so").string() + ")");
  }
  // The counterpart to the refusals: the same library binds from its own folder, so mode or owner
  // made the difference above.
  EXPECT_EQ(bind_error(testing::build_pdfium_dir(), "unused"), "bound");
}

TEST(PdfiumLocationTest, TheLibraryBindsAfreshForEveryUse) {
  ZELT_REQUIRE_PDFIUM();
  TestPdfium pdfium({testing::build_pdfium_dir()});
  // Three reads on one TestPdfium show that ending one use leaves the next able to bind and read
  // the same text.
  for (int i = 0; i < 3; ++i) {
    const auto units = documents::read_pdf_units(pdfium.access, std::nullopt, testing::PdfFixtures::get().text_64,
                                                 std::nullopt, std::nullopt);
    EXPECT_EQ(units.units.at(0).text, testing::filler_text(64));
  }
}

}  // namespace
}  // namespace zelt
