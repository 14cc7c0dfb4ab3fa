/*
 * Runs the whole MinerU extraction against a substitute tool and checks what comes back, what is
 * logged and what is left on disk. Each test first installs the substitute into the test core, or
 * sets its own settings, then sends a small input file through run() or refusal(). The
 * substitute's answer depends on the name of the input file, so the names in the tests choose the
 * scenario. On success the output folder has to stay, since the returned image paths point into
 * it; on failure the tests expect the temporary folder to be empty again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "documents/mineru/mineru_settings.h"
#include "documents/mineru/run_mineru.h"
#include "support/substitute_mineru.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using documents::ExtractedImage;
using documents::MineruExtraction;

// Shared by the tests below: the core that is configured, the substitute tool with its own
// temporary folder, and a separate folder for inputs, so that counting temporary entries does not
// count the input files.
struct MineruRunTest : ::testing::Test {
  testing::TestCore t;
  testing::SubstituteMineru tool;
  testing::TempDir inputs;

  fs::path input(const std::string& name) {
    write_file_atomic(inputs / name, "document bytes");
    return inputs / name;
  }
  // The extension is passed apart from the name and is "pdf" unless a test says otherwise, so even
  // nested.docx is run as a pdf here.
  MineruExtraction run(const std::string& name, std::string_view ext = "pdf") {
    return documents::run_mineru(*t, input(name), ext);
  }
  // Expects the run to fail and gives back the displayed error text, checking on the way that the
  // kind is Other. A run that succeeds is recorded as a test failure and gives an empty string, so
  // the caller's comparison fails as well instead of crashing.
  std::string refusal(const std::string& name) {
    try {
      run(name);
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Other);
      return e.display();
    }
    ADD_FAILURE() << name << " did not fail";
    return {};
  }
  // Matches the whole message, not a part of it; messages holding a varying path need their own
  // search, as in the layout test.
  bool logged(const std::string& message) const {
    for (const auto& line : t.log->lines())
      if (line.message == message) return true;
    return false;
  }
};

TEST_F(MineruRunTest, WithoutTheToolTheInstallHintComesBackAndNoFolderIsMade) {
  tool.install(*t, false);
  EXPECT_EQ(refusal("report.pdf"),
            "MinerU not installed. Install with: conda create -n mineru python=3.12 && conda run -n mineru pip "
            "install 'mineru[pipeline]'");
  EXPECT_TRUE(tool.temporary_entries().empty());
  // No recorded arguments means that the tool was not started at all.
  EXPECT_FALSE(tool.last_arguments());
}

TEST_F(MineruRunTest, ThePrimaryLayoutGivesTheMarkdownItsTwoImagesAndFivePages) {
  tool.install(*t);
  // The name has two dots on purpose: only the last extension is dropped, so the folder and the
  // Markdown are both called report.final.
  const MineruExtraction got = run("report.final.pdf");
  const fs::path dir = got.output_folder / "report.final" / "auto";
  EXPECT_EQ(got.extracted.text, read_file_or_throw(dir / "report.final.md"));
  EXPECT_EQ(got.extracted.format, "mineru-pdf");
  EXPECT_EQ(got.extracted.pages, 5u);
  ASSERT_EQ(got.extracted.images.size(), 2u);
  EXPECT_EQ(got.extracted.images[0].path, (dir / "images/p1.jpg").string());
  EXPECT_EQ(got.extracted.images[0].reference, "images/p1.jpg");
  EXPECT_EQ(got.extracted.images[1].reference, "images/p2.png");
  // The folder stays for the image paths, named ".tmp" and six letters or digits, the owner's alone.
  const std::string name = got.output_folder.filename().string();
  EXPECT_EQ(got.output_folder.parent_path(), tool.temporary_folder());
  // Four characters of ".tmp" and six random ones; the search below starts at index 4 to look at
  // those six alone.
  ASSERT_EQ(name.size(), 10u);
  EXPECT_TRUE(name.starts_with(".tmp"));
  EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 4),
            std::string::npos);
  // Masked to the permission bits and compared for equality, so any right for group or others
  // fails the test, not just a missing one for the owner.
  EXPECT_EQ(fs::status(got.output_folder).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::vector<std::string> expected_args = {"-p", (inputs / "report.final.pdf").string(), "-o",
                                                  got.output_folder.string(), "-b", "pipeline", "-l", "en"};
  EXPECT_EQ(tool.last_arguments(), expected_args);
  EXPECT_TRUE(logged("[MinerU] START: " + (inputs / "report.final.pdf").string() + " -> " + got.output_folder.string()));
}

TEST_F(MineruRunTest, EachOutputLayoutGivesItsTextImagesAndPages) {
  tool.install(*t);
  struct Case {
    const char* story;
    const char* input;
    std::string text;
    std::vector<std::string> references;
    std::uint64_t pages;
  };
  const Case cases[] = {
      {"a Markdown only two folders down is found by the scan", "nested.docx", "nested notes", {}, 0},
      {"of two Markdown files the larger wins", "sizes.pdf", std::string(100, 'L'), {}, 0},
      {"a Markdown six folders down is still found", "deep6.pdf", "six", {}, 0},
      {"links name what exists, twice when written twice, never through ..", "links.pdf",
       "![a](images/x.jpg) ![b](images/x.jpg) ![c](images/missing.jpg) ![d](images/../../notes.png)",
       {"images/x.jpg", "images/x.jpg"}, 0},
      {"without links the images folder's jpg, jpeg and png files count, exact case", "listing.pdf",
       "no links here", {"images/a.jpg"}, 1},
      {"a tool that fills both pipes with a megabyte does not block", "loud.pdf", "", {"images/p1.jpg", "images/p2.png"},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    const MineruExtraction got = run(c.input);
    // An empty text in the table means that the text is not compared, as for loud.pdf, where only
    // images and pages count.
    if (!c.text.empty()) EXPECT_EQ(got.extracted.text, c.text);
    std::vector<std::string> references;
    for (const auto& image : got.extracted.images) {
      references.push_back(image.reference);
      EXPECT_TRUE(fs::exists(image.path)) << image.path;
    }
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(got.extracted.pages, c.pages);
  }
  // The log has collected the lines of all runs in the table; these checks concern nested.docx,
  // whose "nested notes" is the 12 bytes named in the dump.
  const auto lines = t.log->lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.message.starts_with("[MinerU] using fallback md path: ") && line.message.ends_with("/x/y/notes.md");
  }));
  EXPECT_TRUE(logged("[MinerU dump]   y/"));
  EXPECT_TRUE(logged("[MinerU dump]     notes.md (12 bytes)"));
}

TEST_F(MineruRunTest, FailuresGiveTheirTextAndRemoveTheFolder) {
  tool.install(*t);
  // The counterpart of deep6.pdf in the layout table: there the scan still finds the Markdown,
  // here it gives up and names both the expected path and the folder searched.
  const std::string primary_missing = refusal("deep7.pdf");
  EXPECT_TRUE(primary_missing.starts_with("MinerU output not found. Expected at ")) << primary_missing;
  EXPECT_NE(primary_missing.find("/deep7/auto/deep7.md or anywhere under "), std::string::npos) << primary_missing;

  std::string five_hundred;
  // The euro sign takes three bytes in UTF-8, so 500 of them are 1500 bytes. The message is
  // measured in characters and must not end in the middle of one.
  for (int i = 0; i < 500; ++i) five_hundred += "\u20ac";
  EXPECT_EQ(refusal("fail.pdf"), "MinerU failed: " + five_hundred);
  EXPECT_TRUE(logged("[MinerU] FAILED: " + five_hundred));

  EXPECT_EQ(refusal("badutf8.pdf"), "Failed to read MinerU output: stream did not contain valid UTF-8");
  EXPECT_TRUE(tool.temporary_entries().empty());
}

TEST_F(MineruRunTest, AToolThatCannotStartFailsAndLeavesNoFolder) {
  // An existing file without execute permission: it passes as a place for the tool, and the
  // failure comes only when it is started.
  write_file_atomic(inputs / "not-a-program", "plain text");
  documents::MineruSettings settings;
  settings.tool_places = {inputs / "not-a-program"};
  settings.temporary_folder = tool.temporary_folder();
  documents::set_mineru_settings(*t, settings);
  EXPECT_EQ(refusal("report.pdf"), "Failed to run MinerU: Permission denied (os error 13)");
  EXPECT_TRUE(tool.temporary_entries().empty());
}

TEST_F(MineruRunTest, ATimedOutToolHasItsWholeGroupEndedAndItsFolderRemoved) {
  // The limit is set to one second to keep the test short, yet the expected sentence still says 10
  // minutes, because its wording does not follow the setting.
  tool.install(*t, true, std::chrono::seconds(1));
  EXPECT_EQ(refusal("slow.pdf"), "MinerU timed out after 10 minutes");
  const auto group = tool.last_group();
  // The group is dereferenced below, so the test has to stop here if none was recorded. The wait
  // that follows polls up to 200 times at 50 ms, about 10 seconds, and ends as soon as the group
  // is gone.
  ASSERT_TRUE(group);
  // Killed processes take a moment to be gone from the table; they never come back.
  for (int i = 0; i < 200 && testing::SubstituteMineru::group_alive(*group); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(testing::SubstituteMineru::group_alive(*group));
  EXPECT_TRUE(tool.temporary_entries().empty());
}

}  // namespace
}  // namespace zelt
