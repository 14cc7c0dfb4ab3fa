#pragma once
// A document's zip archive (slide decks, word-processing files, workbooks),
// opened read-only. Entries are found by their exact name inside the archive
// and read into memory through a counter, so a small archive that inflates to
// gigabytes ends in an error, and nothing of it is ever written to disk.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace zelt::documents {

// What one entry may yield, and all entries of one document together.
inline constexpr std::uint64_t kZipEntryCap = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kZipDocumentCap = std::uint64_t{2} << 30;

struct ZipReadCaps {
  std::uint64_t entry = kZipEntryCap;
  std::uint64_t document = kZipDocumentCap;
};

// The file is readable but holds no zip archive libzip can read; what() is
// libzip's text ("Not a zip archive").
class ZipArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a read of one entry ended. `error` is the archive's or the cap's
// sentence when the entry was not read.
struct ZipEntryRead {
  enum class Status { Read, Missing, Failed };
  Status status = Status::Read;
  std::string bytes;
  std::string error;
  bool ok() const { return status == Status::Read; }
};

class DocumentZip {
 public:
  // Throws AppError Io when the file cannot be opened and ZipArchiveError when
  // it is no archive.
  explicit DocumentZip(const std::filesystem::path& file, ZipReadCaps caps = {});
  ~DocumentZip();
  DocumentZip(const DocumentZip&) = delete;
  DocumentZip& operator=(const DocumentZip&) = delete;

  // In archive order, the names `wanted` accepts of the entries whose headers
  // can be read and which can be opened; the others are skipped.
  std::vector<std::string> entry_names(const std::function<bool(std::string_view)>& wanted);

  // The entry with exactly this name (case-sensitive), whole.
  ZipEntryRead read(std::string_view name);
  // The same, failing with "stream did not contain valid UTF-8" when the
  // bytes are not UTF-8 text.
  ZipEntryRead read_text(std::string_view name);

  // The entry's bytes in pieces, as they are inflated; `sink` answers false
  // to stop early (the read then counts as done). The result has no bytes.
  ZipEntryRead read_pieces(std::string_view name, const std::function<bool(std::string_view)>& sink);

 private:
  struct zip* zip_ = nullptr;
  ZipReadCaps caps_;
  std::uint64_t inflated_ = 0;
};

}  // namespace zelt::documents
