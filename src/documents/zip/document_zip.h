#pragma once
// A document's zip archive (slide decks, word-processing files, workbooks),
// opened read-only. Entries are found by their exact name inside the archive
// and read through a counter, so a small archive that inflates to gigabytes
// ends in an error, and nothing of it is ever written to disk. XML parts are
// parsed as they inflate, and what their reading keeps of the document's
// text is capped far below what they may inflate to: a part of blanks or of
// empty runs would otherwise cost gigabytes of memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace zelt::documents {

class XmlEventReader;

// What one entry may yield, and all entries of one document together (its
// XML parts read twice count twice): parsing a few hundred MiB of markup
// alone takes seconds.
inline constexpr std::uint64_t kZipEntryCap = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kZipDocumentCap = std::uint64_t{512} << 20;
// What the readings of one document's XML parts may keep of its text: the
// text of a real deck, document or workbook is a few MB. And how long one
// piece of markup (a tag with its attributes, a comment) may be.
inline constexpr std::uint64_t kDocumentTextCap = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kXmlMarkupCap = std::uint64_t{4} << 20;

struct ZipReadCaps {
  std::uint64_t entry = kZipEntryCap;
  std::uint64_t document = kZipDocumentCap;
  std::uint64_t text = kDocumentTextCap;
  std::uint64_t markup = kXmlMarkupCap;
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
  enum class Status { Read, Missing, Failed, NotUtf8 };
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
  // The same, failing (NotUtf8) with "stream did not contain valid UTF-8"
  // when the bytes are not UTF-8 text.
  ZipEntryRead read_text(std::string_view name);

  // The entry fed to `reader` piece by piece as it inflates, never held
  // whole; the result has no bytes, the XML's own error is the reader's. It is
  // inflated to its end even after an XML error, so that a failure to read
  // it counts first, as when it is read whole; a handler that stops the
  // reader stops the inflating. Fails with a cap's sentence as soon as what
  // the reading holds, with what the document's earlier parts kept, passes
  // the text cap, one piece of markup passes the markup cap, or a count of
  // what the handler keeps passes its own cap ("entry {} holds more than …").
  ZipEntryRead read_xml(std::string_view name, XmlEventReader& reader);
  // The same, failing (NotUtf8) when the bytes are not UTF-8 text.
  ZipEntryRead read_xml_text(std::string_view name, XmlEventReader& reader);

  // The entry's bytes in pieces, as they are inflated; `sink` answers false
  // to stop early (the read then counts as done). The result has no bytes.
  ZipEntryRead read_pieces(std::string_view name, const std::function<bool(std::string_view)>& sink);

 private:
  enum class Utf8 { Check, Skip };
  ZipEntryRead parse(std::string_view name, XmlEventReader& reader, Utf8 utf8);

  struct zip* zip_ = nullptr;
  ZipReadCaps caps_;
  std::uint64_t inflated_ = 0;
  // What the XML parts read so far left kept of the document's text.
  std::uint64_t kept_text_ = 0;
};

}  // namespace zelt::documents
