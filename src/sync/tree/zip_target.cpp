/*
 * Streams files into a zip archive through libarchive, which writes to the descriptor of a pending
 * file. Each entry goes through start_entry, write_data and end_entry in that order; write_file
 * does this for bytes in memory, copy_file_in for a file read block by block. finish closes the
 * archive and only then commits the pending file, after which start_entry refuses further entries.
 * Without finish, the destructor releases the writer and nothing is committed.
 */
#include "sync/tree/zip_target.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tree/tree_walk.h"

namespace zelt::sync {

namespace {

constexpr std::uint64_t kZip64From = 4'294'901'759;  // larger than this needs ZIP64

// Changes only A to Z, independent of the locale, so the bytes of UTF-8 letters beyond ASCII stay
// as they are.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The extension of the last path name: after its last ".", none for a name whose
// only "." is its first character.
std::optional<std::string_view> extension_of(std::string_view entry_name) {
  // Only the last name is looked at: "docs/a.tar.gz" gives "gz", while "v1.2/readme" and "x/.png"
  // give none.
  auto slash = entry_name.rfind('/');
  std::string_view name = slash == std::string_view::npos ? entry_name : entry_name.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// libarchive returns a null message when it has recorded no error text, hence the fallback.
AppError zip_write_error(struct archive* a) {
  const char* message = archive_error_string(a);
  return AppError::io(message ? message : "zip archive error");
}

}  // namespace

ZipMethod zip_method_for(std::string_view entry_name) {
  static constexpr std::array<std::string_view, 15> stored = {"gz",  "7z",  "pdf", "png",  "jpg",
                                                              "gif", "zip", "mp4", "mov",  "bin",
                                                              "jpeg", "webp", "docx", "pptx", "xlsx"};
  auto ext = extension_of(entry_name);
  if (!ext) return ZipMethod::Deflated;
  auto lower = lower_ascii(*ext);
  for (auto s : stored)
    if (lower == s) return ZipMethod::Stored;
  return ZipMethod::Deflated;
}

// The first size that answers true is 4,294,901,760, which is 4,294,967,296 - 65,536.
bool needs_zip64(std::uint64_t size) { return size > kZip64From; }

ZipTarget::ZipTarget(const std::filesystem::path& bundle) : file_(bundle) {
  archive_ = archive_write_new();
  if (!archive_) throw AppError::io("Cannot make a zip archive writer");
  // Entry names are UTF-8 whatever the process locale; they are flagged so.
  if (archive_write_set_format_zip(archive_) != ARCHIVE_OK ||
      archive_write_set_format_option(archive_, "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK ||
      archive_write_open_fd(archive_, file_.fd()) != ARCHIVE_OK) {
    // The message belongs to the archive, so the error is built before the archive is freed. The
    // destructor does not run when a constructor throws, so the writer must be released here.
    auto error = zip_write_error(archive_);
    archive_write_free(archive_);
    archive_ = nullptr;
    throw error;
  }
}

// The body runs before the members are destroyed, so the descriptor in file_ is still open while
// libarchive closes the archive.
ZipTarget::~ZipTarget() {
  // Closes the archive when not finished; the unfinished file goes with file_.
  if (archive_) archive_write_free(archive_);
}

// Closing writes the central directory, so it must succeed before commit gives the bundle its
// name. A second call does nothing.
void ZipTarget::finish() {
  if (finished_) return;
  finished_ = true;
  if (archive_write_close(archive_) != ARCHIVE_OK) throw zip_write_error(archive_);
  file_.commit();
}

void ZipTarget::start_entry(std::string_view rel, std::uint64_t size, ZipMethod method, bool zip64) {
  if (finished_) throw AppError::io("The bundle is already closed");
  // The method applies to entries whose header is written afterwards, so it is set anew for each
  // entry, before archive_write_header.
  int rc = method == ZipMethod::Stored ? archive_write_zip_set_compression_store(archive_)
                                       : archive_write_zip_set_compression_deflate(archive_);
  // Forcing ZIP64 cannot be switched back for later entries without forbidding
  // it for the rest of the bundle, so it stays on once a large file came in.
  if (rc == ARCHIVE_OK && zip64) rc = archive_write_set_format_option(archive_, "zip", "zip64", "1");
  if (rc != ARCHIVE_OK) throw zip_write_error(archive_);

  std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
  if (!entry) throw AppError::io("Cannot make a zip entry");
  // The string copy supplies the terminating NUL that libarchive needs and a string_view does not
  // promise.
  archive_entry_set_pathname_utf8(entry.get(), std::string(rel).c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  // Entries carry the time of the export and mode 0644, not the time and mode of a source file.
  archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
  if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) throw zip_write_error(archive_);
}

// libarchive may take fewer bytes than offered, so the rest is offered again. Taking none is an
// error, as the loop would otherwise never end. Empty input makes no call.
void ZipTarget::write_data(const char* data, std::size_t size) {
  while (size > 0) {
    la_ssize_t n = archive_write_data(archive_, data, size);
    if (n < 0) throw zip_write_error(archive_);
    if (n == 0) throw AppError::io("The zip archive writer took no data");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void ZipTarget::end_entry() {
  if (archive_write_finish_entry(archive_) != ARCHIVE_OK) throw zip_write_error(archive_);
}

// Deflates whatever the name says; zip_method_for is consulted only by copy_file_in.
void ZipTarget::write_file(std::string_view rel, std::string_view bytes) {
  start_entry(rel, bytes.size(), ZipMethod::Deflated, false);
  write_data(bytes.data(), bytes.size());
  end_entry();
}

std::uint64_t ZipTarget::copy_file_in(std::string_view rel, const std::filesystem::path& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) throw AppError::io_errno(errno);
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AppError::io_errno(errno);
  UniqueFd in(fd);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  start_entry(rel, size, zip_method_for(rel), needs_zip64(size));
  // The entry holds the size the file had when it was started; a file that grows
  // meanwhile is cut there.
  std::uint64_t written = 0;
  char buf[kCopyBlock];
  while (written < size) {
    // The request never exceeds what the entry still lacks: a 10,000-byte file is read as 8,192
    // and then 1,808 bytes.
    ssize_t n = ::read(in.get(), buf, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, size - written)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io_errno(errno);
    }
    // The file shrank after stat; the returned count is then below the size declared in the entry
    // header.
    if (n == 0) break;
    write_data(buf, static_cast<std::size_t>(n));
    written += static_cast<std::uint64_t>(n);
  }
  end_entry();
  return written;
}

}  // namespace zelt::sync
