#pragma once
// A stand-in for the extraction program MinerU: a shell script the test
// writes, honouring "-p IN -o OUT", whose behaviour is chosen by the name of
// the file it is given, and a core whose MinerU settings point at it. The
// script records its arguments and its process group; the fixture kills that
// group when it goes, so a failed test leaves no process behind.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"
#include "support/test_core.h"

namespace zelt::testing {

// Input names (without extension) and what the script does for them:
//   anything else  the primary layout: OUT/<stem>/auto/<stem>.md linking
//                  images/p1.jpg and images/p2.png, both written, and a content
//                  list with page_idx 0, 4 and 2
//   nested*        only OUT/x/y/notes.md
//   sizes*         OUT/a/small.md (10 bytes) and OUT/b/large.md (100 bytes)
//   deep6*         one Markdown in a folder six below OUT; deep7*: seven below
//   links*         the primary layout linking images/x.jpg twice,
//                  images/missing.jpg and images/../../notes.png
//   listing*       no links; images a.jpg, b.PNG and c.gif; a content list
//                  without page_idx
//   fail*          2,000 three-byte characters on standard error, exit 3
//   loud*          a megabyte on each output stream, then the primary layout
//   slow*          sleeps (with a second sleeping process) for 60 seconds
//   badutf8*       a primary Markdown that is not UTF-8
class SubstituteMineru {
 public:
  SubstituteMineru();
  ~SubstituteMineru();
  SubstituteMineru(const SubstituteMineru&) = delete;
  SubstituteMineru& operator=(const SubstituteMineru&) = delete;

  const std::filesystem::path& program() const { return program_; }
  // Where the runs' output folders go.
  std::filesystem::path temporary_folder() const { return root_ / "tmp"; }
  // The core uses the script (or, `installed` false, finds no tool at all),
  // with this time limit.
  void install(Core& core, bool installed = true,
               std::chrono::milliseconds limit = std::chrono::minutes(10)) const;
  // The arguments of the last run, one per line; none when it never ran.
  std::optional<std::vector<std::string>> last_arguments() const;
  // The process group of the last run.
  std::optional<int> last_group() const;
  // Entries of the temporary folder.
  std::vector<std::string> temporary_entries() const;
  // Whether a process of the group is still alive (zombies do not count).
  static bool group_alive(int group);

 private:
  TempDir root_;
  std::filesystem::path program_;
};

}  // namespace zelt::testing
