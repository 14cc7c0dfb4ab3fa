#pragma once
// Reading a sync bundle (a zip archive made elsewhere, so outside input) into a
// fresh folder. Every entry name must stay inside that folder; links are never
// made, and the number of entries and the unpacked bytes are capped so that a
// small archive cannot fill the disk. The files the import reads whole (records,
// tombstones, the manifest, member and other metadata files) are capped one by
// one as well, so that a small archive cannot ask for gigabytes of memory: one
// past its cap is skipped, judged first by the size its entry states and then
// by the bytes it really inflates to. Entries may be stored or compressed with
// deflate, bzip2, lzma, xz or zstd.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/tree/sync_tree.h"

struct archive;

namespace zelt::sync {

struct UnpackLimits {
  std::uint64_t max_entries = 1'000'000;
  std::uint64_t max_bytes = std::uint64_t{64} << 30;  // 64 GiB
  std::uint64_t max_record_bytes = std::uint64_t{32} << 20;   // a record file: 32 MiB
  std::uint64_t max_metadata_bytes = std::uint64_t{1} << 20;  // any other file read whole: 1 MiB
};

// A file of the bundle that the import reads whole, and the most it may hold.
struct PartCap {
  std::string_view part;  // "record file", "tombstone", "manifest", "member file" or "metadata file"
  std::uint64_t bytes = 0;
};

// The cap of the file `entry_name`; none below files/ and workspace/, whose
// files the import copies from disk without reading them whole.
std::optional<PartCap> bundle_part_cap(std::string_view entry_name, const UnpackLimits& limits = {});

// A file left out of the unpacked tree for being larger than its cap.
struct SkippedPart {
  std::string name;  // the entry's name, "/"-separated from the bundle's root
  PartCap cap;
};

// Why an entry name cannot be unpacked (a sentence), or none when it can: an
// empty or absolute name, a drive letter, a ".." name, a backslash or a NUL.
std::optional<std::string> unsafe_entry_name(std::string_view name);

class BundleReader {
 public:
  // Opens the bundle and checks its table of contents (names and count) before
  // anything is written. AppError Io with the reader's message or the refusal.
  BundleReader(const std::filesystem::path& bundle, UnpackLimits limits = {});
  ~BundleReader();
  BundleReader(const BundleReader&) = delete;
  BundleReader& operator=(const BundleReader&) = delete;

  // Writes every entry below `dest`, an existing folder. A refused entry (an
  // unsafe name, a link, a special file, one name twice) or a limit reached
  // stops it with AppError Io; what was written stays for the caller to remove.
  void extract_all(const std::filesystem::path& dest);

  // The same refusals and limits, for a tree about to be imported: files below
  // files/ and workspace/ (which the import copies from disk) are written below
  // `dest`, the small files of the others are held in memory, since the import
  // reads each of them once. A file larger than 1 MiB, or any file once 256 MiB
  // are held, is written to disk as well.
  SyncTree unpack(const std::filesystem::path& dest);

  // The files either of them left out for being past their caps, in the
  // bundle's order.
  const std::vector<SkippedPart>& skipped_parts() const { return skipped_; }

 private:
  void read_entries(const std::filesystem::path& dest, HeldFolder* held);

  struct archive* archive_ = nullptr;
  UnpackLimits limits_;
  std::vector<SkippedPart> skipped_;
};

}  // namespace zelt::sync
