#pragma once
// The deployment values inside the executable: the version, the update feed and
// key, and the build tree's resource folder. They sit in one record of fixed
// size in the program's ".zelt_stamp" section, so that a release package can be
// stamped with its own values by rewriting that section (objcopy), without
// compiling or linking the program again.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelt {

struct BuildStamp {
  std::string version;
  // The default update feed (an https address of latest.json); may be empty.
  std::string update_feed;
  // Base64 of the minisign public-key file release packages are signed with; may be empty.
  std::string update_pubkey;
  // The build tree's PDF library folder; empty in a release package, which
  // never loads code from the folder it was built in.
  std::filesystem::path pdfium_dev_dir;
};

// The record: "name=value" lines, then NUL bytes up to its size.
inline constexpr std::size_t kBuildStampSize = 2048;
inline constexpr std::string_view kBuildStampSection = ".zelt_stamp";

// The record itself, defined in the build's generated stamp source. Volatile,
// so that no read is folded into a constant of the program: the bytes may be
// rewritten after linking.
extern const volatile char zelt_build_stamp_record[kBuildStampSize];

// Reads a record; unknown names are passed over.
BuildStamp parse_build_stamp(std::string_view record);

// This program's stamp, read once.
const BuildStamp& build_stamp();

}  // namespace zelt
