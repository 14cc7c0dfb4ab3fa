/*
 * Reads zip entries through libzip in pieces of at most 64 KiB. Reads of an entry's content all
 * end in read_pieces, which looks up the name, applies the entry and document caps and hands each
 * piece to a sink: read gathers the pieces whole, parse passes them to an XML reader and, on
 * request, a UTF-8 check. Two totals live as long as the object, the bytes inflated and the text
 * kept by XML parts, so whether a read succeeds can depend on the reads before it.
 */
#include "documents/zip/document_zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <optional>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

// Picks the largest unit that divides the size evenly, so a cap is never rounded in a message: 256
// << 20 gives "256 MiB", 1536 MiB stays "1536 MiB" because it is no whole number of GiB, and 1000
// gives "1000 bytes".
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes % kGiB == 0) return fmt::format("{} GiB", bytes / kGiB);
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

std::string archive_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // Copied into a string first, because the text may belong to the error that zip_error_fini
  // releases.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

ZipEntryRead failed(std::string error) { return {ZipEntryRead::Status::Failed, {}, std::move(error)}; }

// Whether bytes that arrive in pieces are UTF-8 text, a character split
// between two pieces included.
class Utf8Check {
 public:
  // Carries an unfinished character over to the next piece. If a piece ends in C3 and the next
  // starts with A9, the C3 waits in carry_ and both are scanned together as "é". Once a piece is
  // invalid, the answer stays broken.
  void take(std::string_view piece) {
    if (!ok_) return;
    // Declared outside the branch because piece becomes a view into it and is still read when the
    // new carry is cut.
    std::string joined;
    if (!carry_.empty()) {
      joined = carry_ + std::string(piece);
      piece = joined;
    }
    const Utf8Scan scan = scan_utf8(piece);
    if (scan.invalid) ok_ = false;
    carry_ = scan.incomplete ? std::string(piece.substr(scan.valid)) : std::string();
  }
  bool broken() const { return !ok_; }
  // A carry left at the end is a character cut off by the end of the entry.
  bool ok_at_end() const { return ok_ && carry_.empty(); }

 private:
  std::string carry_;
  bool ok_ = true;
};

}  // namespace

DocumentZip::DocumentZip(const std::filesystem::path& file, ZipReadCaps caps) : caps_(caps) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  int code = 0;
  // Read-only: libzip never writes to or beside the file.
  zip_ = zip_fdopen(fd, 0, &code);
  // On success libzip owns the descriptor; on failure it is still ours to close, and the
  // destructor does not run for a constructor that throws.
  if (!zip_) {
    ::close(fd);
    throw ZipArchiveError(archive_error_text(code));
  }
}

DocumentZip::~DocumentZip() {
  if (zip_) zip_discard(zip_);
}

std::vector<std::string> DocumentZip::entry_names(const std::function<bool(std::string_view)>& wanted) {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    const auto index = static_cast<zip_uint64_t>(i);
    if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    if (!wanted(st.name)) continue;
    // Opening reads the entry's own header; one that cannot be read is left out.
    zip_file_t* entry = zip_fopen_index(zip_, index, 0);
    if (!entry) continue;
    zip_fclose(entry);
    names.emplace_back(st.name);
  }
  return names;
}

ZipEntryRead DocumentZip::read(std::string_view name) {
  std::string bytes;
  ZipEntryRead out = read_pieces(name, [&](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  // Pieces gathered before a failure are dropped, so a failed result never carries part of an
  // entry.
  if (out.ok()) out.bytes = std::move(bytes);
  return out;
}

ZipEntryRead DocumentZip::read_text(std::string_view name) {
  ZipEntryRead out = read(name);
  if (out.ok() && !is_valid_utf8(out.bytes)) return {ZipEntryRead::Status::NotUtf8, {}, kNotUtf8};
  return out;
}

ZipEntryRead DocumentZip::read_xml(std::string_view name, XmlEventReader& reader) {
  return parse(name, reader, Utf8::Skip);
}

ZipEntryRead DocumentZip::read_xml_text(std::string_view name, XmlEventReader& reader) {
  return parse(name, reader, Utf8::Check);
}

ZipEntryRead DocumentZip::parse(std::string_view name, XmlEventReader& reader, Utf8 utf8) {
  reader.cap_text(caps_.text, kept_text_, caps_.markup);
  Utf8Check check;
  bool parsing = true;
  ZipEntryRead out = read_pieces(name, [&](std::string_view piece) {
    if (utf8 == Utf8::Check) {
      check.take(piece);
      // Bytes that are no text go no further; whether the entry can be read
      // is still to be found.
      if (check.broken()) parsing = false;
    }
    // After an XML or UTF-8 error the remaining pieces are taken but ignored, so damage further on
    // in the entry is still found and reported as Failed.
    if (!parsing) return true;
    reader.feed(piece, false);
    if (reader.stopped()) return false;
    if (!reader.error().empty()) parsing = false;
    return true;
  });
  const auto over_cap = [&]() -> std::optional<ZipEntryRead> {
    switch (reader.over_cap()) {
      case XmlEventReader::Over::None: return std::nullopt;
      case XmlEventReader::Over::Text:
        return failed(fmt::format("the document holds more than {} of text", size_text(caps_.text)));
      case XmlEventReader::Over::Markup:
        return failed(fmt::format("entry {} holds more than {} of markup in one piece", name, size_text(caps_.markup)));
      case XmlEventReader::Over::Count: return failed(fmt::format("entry {} holds {}", name, reader.passed_count()->over_text()));
      case XmlEventReader::Over::Nesting:
        return failed(fmt::format("entry {} holds more than {} elements inside one another", name,
                                  grouped_count(kDeepestNesting)));
    }
    return std::nullopt;
  };
  // Asked before out.ok(): a reader stopped by a cap makes the sink answer false, which
  // read_pieces reports as a successful read.
  if (auto over = over_cap()) return *over;
  if (!out.ok()) return out;
  if (utf8 == Utf8::Check && !check.ok_at_end()) return {ZipEntryRead::Status::NotUtf8, {}, kNotUtf8};
  if (parsing) reader.feed({}, true);
  // The closing feed can deliver further events, so a cap may be passed only now.
  if (auto over = over_cap()) return *over;
  // Reached only when no cap was passed and the entry was read; a part with an XML error still
  // adds what its handler kept.
  kept_text_ += reader.kept_bytes();
  return out;
}

ZipEntryRead DocumentZip::read_pieces(std::string_view name, const std::function<bool(std::string_view)>& sink) {
  const std::string key(name);
  // Names are looked up only inside the archive, byte for byte.
  if (key.find('\0') != std::string::npos) return {ZipEntryRead::Status::Missing, {}, archive_error_text(ZIP_ER_NOENT)};
  const zip_int64_t found = zip_name_locate(zip_, key.c_str(), ZIP_FL_ENC_RAW);
  if (found < 0) return {ZipEntryRead::Status::Missing, {}, zip_strerror(zip_)};
  const auto index = static_cast<zip_uint64_t>(found);

  const std::string entry_over = fmt::format("entry {} holds more than {}", key, size_text(caps_.entry));
  const std::string document_over = fmt::format("the document's entries hold more than {}", size_text(caps_.document));
  // A declared size past a cap fails before anything is inflated; a smaller
  // one is not trusted, the counter below decides.
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (st.size > caps_.entry) return failed(entry_over);
    // The first test keeps the subtraction from wrapping below zero. With a cap of 512 MiB and 500
    // inflated, a declared 12 MiB passes and 13 fails.
    if (inflated_ >= caps_.document || st.size > caps_.document - inflated_) return failed(document_over);
  }

  zip_file_t* entry = zip_fopen_index(zip_, index, 0);
  if (!entry) return failed(zip_strerror(zip_));
  std::array<char, 64 * 1024> buffer;
  std::uint64_t yielded = 0;
  ZipEntryRead out;
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
    if (n < 0) {
      out = failed(zip_file_strerror(entry));
      break;
    }
    if (n == 0) break;
    const auto got = static_cast<std::uint64_t>(n);
    // Counted before the sink sees the piece, so the piece that passes a cap is never delivered.
    // The document total keeps the bytes of failed reads too.
    yielded += got;
    inflated_ += got;
    if (yielded > caps_.entry) {
      out = failed(entry_over);
      break;
    }
    if (inflated_ > caps_.document) {
      out = failed(document_over);
      break;
    }
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
  }
  zip_fclose(entry);
  return out;
}

}  // namespace zelt::documents
