#pragma once
// The sync tree as a zip bundle, written as a stream: each file becomes one
// entry, compressed with Deflate unless its kind is already compressed. A bundle
// reads nothing back, so every export step writes every file into it. The
// bundle takes its name only once it is finished, so a failed or killed export
// leaves an earlier bundle of that name as it was.
#include <filesystem>
#include <string_view>

#include "core/pending_file.h"
#include "sync/tree/export_target.h"

struct archive;

namespace zelt::sync {

enum class ZipMethod { Stored, Deflated };

// Stored for already-compressed kinds (gz, 7z, pdf, png, jpg, gif, zip, mp4, mov,
// bin, jpeg, webp, docx, pptx, xlsx; the entry name's extension in lower case),
// Deflate for every other name.
ZipMethod zip_method_for(std::string_view entry_name);
// Whether an entry of this many bytes is marked as needing the ZIP64 size fields
// (from 65,536 bytes below 4 GiB upward).
bool needs_zip64(std::uint64_t size);

class ZipTarget : public ExportTarget {
 public:
  // Starts the bundle in a hidden file beside `bundle` (core/pending_file.h).
  // AppError Io when it cannot.
  explicit ZipTarget(const std::filesystem::path& bundle);
  ~ZipTarget() override;
  ZipTarget(const ZipTarget&) = delete;
  ZipTarget& operator=(const ZipTarget&) = delete;

  void write_file(std::string_view rel, std::string_view bytes) override;
  std::uint64_t copy_file_in(std::string_view rel, const std::filesystem::path& source) override;
  std::optional<std::string> read_file(std::string_view) override { return std::nullopt; }
  void remove_file(std::string_view) override {}
  void clear_leftover_parts(std::string_view, std::optional<std::uint64_t>) override {}

  // Writes the central directory, flushes the bundle to disk and renames it
  // over `bundle`. AppError Io on failure, `bundle` then as it was.
  void finish();

 private:
  void start_entry(std::string_view rel, std::uint64_t size, ZipMethod method, bool zip64);
  void write_data(const char* data, std::size_t size);
  void end_entry();

  PendingFile file_;
  struct archive* archive_ = nullptr;
  bool finished_ = false;
};

}  // namespace zelt::sync
