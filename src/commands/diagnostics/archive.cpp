/*
 * Gathers diagnostics into a zip built in memory and writes it to the destination at the end. The
 * destination is opened first, so an unwritable path fails before anything is gathered. Optional
 * parts that are absent or unreadable are left out, while an error from the zip library or the
 * output file ends the export. Entries keep a fixed order, with the log files last.
 */
#include "commands/diagnostics/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <vector>

#include "commands/identity.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// The lead byte gives the sequence length and the first bits of the code point; each continuation
// byte adds six more. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 233, U+00E9.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here instead of being read past the end.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// The zip's MS-DOS date and time fields, holding the UTC wall-clock time.
std::pair<zip_uint16_t, zip_uint16_t> dos_time_date(SystemTime t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  // The date field counts years from 1980, so an earlier time becomes midnight on 1 January 1980
  // instead of a negative year.
  if (tm.tm_year < 80) tm = std::tm{.tm_sec = 0, .tm_min = 0, .tm_hour = 0, .tm_mday = 1, .tm_mon = 0, .tm_year = 80};
  // Seconds are stored halved to fit five bits: 13:45:31 gives (13 << 11) | (45 << 5) | 15 =
  // 28079, which reads back as 13:45:30. For 9 March 2024 the date is (44 << 9) | (3 << 5) | 9 =
  // 22633.
  auto time = static_cast<zip_uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  auto date = static_cast<zip_uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return {time, date};
}

// Builds the zip in memory; entries are added in call order.
class ZipBuilder {
 public:
  explicit ZipBuilder(SystemTime stamp) : stamp_(dos_time_date(stamp)) {
    zip_error_init(&error_);
    source_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
    if (!source_) fail_with(error_);
    zip_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error_);
    if (!zip_) {
      // A failed open leaves the source with the caller, and the destructor does not run for a
      // constructor that throws, so it is freed here.
      zip_source_free(source_);
      source_ = nullptr;
      fail_with(error_);
    }
    // The buffer must outlive the archive, whose bytes it receives.
    zip_source_keep(source_);
  }
  ~ZipBuilder() {
    // Still set when finish was not reached or failed; discarding drops the entries without
    // writing them.
    if (zip_) zip_discard(zip_);
    if (source_) zip_source_free(source_);
    zip_error_fini(&error_);
  }
  ZipBuilder(const ZipBuilder&) = delete;
  ZipBuilder& operator=(const ZipBuilder&) = delete;

  void add(const std::string& name, std::string bytes) {
    // libzip keeps a pointer to the bytes and reads them only in zip_close, so they must neither
    // move nor go before then. A deque leaves its elements in place as it grows; a vector would
    // move them, and short strings hold their bytes inside the object.
    const std::string& data = buffers_.emplace_back(std::move(bytes));
    zip_source_t* s = zip_source_buffer(zip_, data.data(), data.size(), 0);
    if (!s) fail_with(*zip_get_error(zip_));
    zip_int64_t index = zip_file_add(zip_, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes over the source only on success; after a failure it is still ours to
      // free.
      zip_source_free(s);
      fail_with(*zip_get_error(zip_));
    }
    auto i = static_cast<zip_uint64_t>(index);
    // The last argument picks the default compression level.
    if (zip_set_file_compression(zip_, i, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_dostime(zip_, i, stamp_.first, stamp_.second, 0) != 0)
      fail_with(*zip_get_error(zip_));
    ++count_;
  }
  std::uint64_t count() const { return count_; }

  // Finishes the archive and gives its bytes.
  std::string finish() {
    // The compressing happens here. Success frees the archive, so the pointer is cleared to keep
    // the destructor from discarding it again; after a failure it stays valid for the error text
    // and the destructor. No entry can be added afterwards.
    if (zip_close(zip_) != 0) fail_with(*zip_get_error(zip_));
    zip_ = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    // Reads through the reference kept in the constructor, since zip_close has given up the
    // archive's own.
    if (zip_source_stat(source_, &st) != 0 || zip_source_open(source_) != 0) fail_with(*zip_source_error(source_));
    std::string out(static_cast<std::size_t>(st.size), '\0');
    zip_int64_t n = zip_source_read(source_, out.data(), out.size());
    zip_source_close(source_);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) fail_with(*zip_source_error(source_));
    return out;
  }

 private:
  [[noreturn]] static void fail_with(zip_error_t& e) { throw AppError::other(zip_error_strerror(&e)); }

  zip_error_t error_;
  zip_source_t* source_ = nullptr;
  zip_t* zip_ = nullptr;
  std::deque<std::string> buffers_;
  std::pair<zip_uint16_t, zip_uint16_t> stamp_;
  std::uint64_t count_ = 0;
};

// The regular files directly in the folder (links to files count), sorted by path.
std::vector<fs::path> log_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder gives an empty list, and an error midway ends the walk with the files found
  // so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the entry order repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Owns the descriptor of the destination, whose former content is emptied by the open. Call
// write_all first and close_and_size once, last; if that is never reached, the destructor closes
// the file.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw AppError::io_errno(errno);
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      // write may take fewer bytes than offered: if it takes 4096 of 10000, the loop goes on with
      // the other 5904. An interruption by a signal before any byte was written is simply retried.
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw AppError::io_errno(errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Closes the file and gives its size.
  std::uint64_t close_and_size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw AppError::io_errno(errno);
    int fd = fd_;
    // Cleared before the close, so the destructor cannot close the same number again even if this
    // close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) throw AppError::io_errno(errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

 private:
  int fd_ = -1;
};

}  // namespace

DiagnosticsResult write_diagnostics_archive(Core& core, const DiagnosticsContent& content) {
  OutputFile file(content.dest_path);
  ZipBuilder zip(content.stamp);

  zip.add("about.json", dump_pretty(Json{{"app_version", content.app_version},
                                         {"os", content.os},
                                         {"arch", content.arch},
                                         {"exported_at", content.exported_at}}));
  zip.add("policy.json", content.policy_json);

  if (auto own_model = read_file(content.data_dir / "own-model.json"); own_model && is_utf8(*own_model))
    zip.add("own-model.json", std::move(*own_model));

  std::error_code ec;
  // The loader is asked only when an identity file exists, so an export does not bring one into
  // being.
  if (fs::exists(content.data_dir / "identity.json", ec)) {
    std::optional<LocalIdentity> identity;
    // An identity that cannot be loaded costs this entry, not the export.
    try {
      identity = load_or_create_identity(core, content.data_dir);
    } catch (const std::exception&) {
    }
    if (identity) zip.add("identity.json", dump_pretty(identity->to_json()));
  }

  if (content.sync_log_json) zip.add("sync-log.json", *content.sync_log_json);

  for (const auto& path : log_files(content.data_dir / "logs")) {
    std::string name = path.filename().native();
    // Entry names are added as UTF-8, so a log whose name is not is left out.
    if (!is_utf8(name)) continue;
    auto bytes = read_file(path);
    // A log may vanish or become unreadable after the listing; it is skipped.
    if (!bytes) continue;
    zip.add("logs/" + name, std::move(*bytes));
  }

  // The zip is complete before its first byte is written, so an error in finish leaves an empty
  // file, not half an archive.
  file.write_all(zip.finish());
  DiagnosticsResult result;
  result.path = content.dest_path;
  result.files = zip.count();
  // Comes after write_all, since it closes the file; an error from that close still fails the
  // export.
  result.bytes = file.close_and_size();
  return result;
}

}  // namespace zelt
