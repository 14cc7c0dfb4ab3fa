#include "sync/export/export_marks.h"

#include <fcntl.h>
#include <time.h>

#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "core/sha256.h"

namespace zelt::sync {

namespace {

// The first line of a marks file; another one (an older or newer program)
// makes the whole file count as absent.
constexpr std::string_view kMarksHeader = "zelt export marks 1";

std::int64_t nanos_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr std::int64_t kSecond = 1'000'000'000;

// The clock the file system stamps changes with, read coarsely: a change made
// after this reading is stamped no earlier than it.
std::int64_t file_clock_ns() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return nanos_of(now);
}

// Whether a later write could still leave the file with this very status: it
// changed no earlier than the clock read `clock_ns`, and a write within the
// same tick gets the same stamps. Stamps in whole seconds (a file system that
// keeps no finer ones) count from the clock's whole second.
bool within_tick(const FileStatus& status, std::int64_t clock_ns) {
  const bool whole_seconds = status.changed_ns % kSecond == 0 && status.modified_ns % kSecond == 0;
  return status.changed_ns >= (whole_seconds ? clock_ns - clock_ns % kSecond : clock_ns);
}

std::string digest_of(std::string_view bytes) {
  const auto digest = sha256(bytes);
  return hex_lower(digest.data(), 16);
}

FileStatus file_status_of(const struct stat& st) {
  return FileStatus{static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
                    nanos_of(st.st_mtim), nanos_of(st.st_ctim)};
}

// One mark per line: the fingerprint, inode, size, modification and change
// times, then the path (which may hold blanks, never a line break).
std::string mark_line(const std::string& rel, const std::string& fingerprint, const FileStatus& s) {
  return fmt::format("{} {} {} {} {} {}\n", fingerprint, s.inode, s.size, s.modified_ns, s.changed_ns, rel);
}

template <class T>
bool read_number(std::string_view& line, T& out) {
  auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
  if (ec != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

}  // namespace

std::string row_fingerprint(const SyncedTable& table, const db::Statement& row) {
  // The row's bytes gathered first and hashed in one go: one digest call per
  // value cost more than the hashing itself.
  thread_local std::string gathered;
  gathered.clear();
  sqlite3_stmt* stmt = row.raw();
  auto add_sized = [&](const void* bytes, std::size_t size) {
    const auto length = static_cast<std::uint64_t>(size);
    gathered.append(reinterpret_cast<const char*>(&length), sizeof length);
    gathered.append(static_cast<const char*>(bytes), size);
  };
  for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (!name || table.is_local_only(name)) continue;
    add_sized(name, std::strlen(name));
    // The kind is read first: reading a value as text or bytes may convert it.
    const int kind = sqlite3_column_type(stmt, i);
    gathered.push_back(static_cast<char>('0' + kind));
    switch (kind) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, i);
        add_sized(&v, sizeof v);
        break;
      }
      case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, i);
        add_sized(&v, sizeof v);
        break;
      }
      case SQLITE_TEXT:
        add_sized(sqlite3_column_text(stmt, i), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(stmt, i);
        add_sized(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
      }
      default:
        break;
    }
  }
  const auto bytes = sha256(gathered);
  return hex_lower(bytes.data(), 16);
}

ExportMarks::ExportMarks(std::filesystem::path marks_file, const std::filesystem::path& root, BeforeMark before_mark)
    : file_(std::move(marks_file)), folders_(root), before_mark_(std::move(before_mark)) {
  struct stat marks_status {};
  if (::stat(file_.c_str(), &marks_status) != 0) return;
  const std::int64_t written_ns = nanos_of(marks_status.st_mtim);
  std::optional<std::string> text;
  try {
    text = read_file(file_);
  } catch (const AppError&) {
    return;
  }
  if (!text) return;
  std::string_view rest = *text;
  auto next_line = [&]() -> std::optional<std::string_view> {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    auto line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
  };
  if (next_line() != kMarksHeader) return;
  while (auto line = next_line()) {
    const auto blank = line->find(' ');
    if (blank == std::string_view::npos) return;
    Mark mark{std::string(line->substr(0, blank)), {}, {}};
    line->remove_prefix(blank + 1);
    if (!read_number(*line, mark.status.inode) || !read_number(*line, mark.status.size) ||
        !read_number(*line, mark.status.modified_ns) || !read_number(*line, mark.status.changed_ns) ||
        line->empty())
      return;
    if (mark.status.modified_ns >= written_ns || mark.status.changed_ns >= written_ns) continue;
    old_.emplace(std::string(*line), std::move(mark));
  }
}

std::optional<FileStatus> ExportMarks::status_of(const std::string& rel) {
  try {
    const auto place = folders_.place(rel, WhenMissing::Absent);
    if (place.dir < 0) return std::nullopt;
    struct stat st {};
    if (::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      return std::nullopt;
    return file_status_of(st);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

bool ExportMarks::stands(const std::string& rel, const std::string& fingerprint) {
  const auto it = old_.find(rel);
  if (it == old_.end() || it->second.fingerprint != fingerprint) return false;
  const auto now = status_of(rel);
  if (!now || *now != it->second.status) return false;
  kept_[rel] = it->second;
  return true;
}

FileLook ExportMarks::look(const std::string& rel) {
  FileLook look;
  look.clock_ns = file_clock_ns();
  look.status = status_of(rel);
  return look;
}

void ExportMarks::keep_read(const std::string& rel, const std::string& fingerprint, const FileLook& before,
                            std::string_view bytes) {
  if (before_mark_) before_mark_(rel);
  const auto now = status_of(rel);
  if (!now || !before.status || *now != *before.status) {
    kept_.erase(rel);
    return;
  }
  keep(rel, fingerprint, *now, before, bytes);
}

void ExportMarks::keep_written(const std::string& rel, const std::string& fingerprint, const FileLook& before,
                               std::string_view bytes) {
  if (before_mark_) before_mark_(rel);
  const auto now = status_of(rel);
  if (!now) {
    kept_.erase(rel);
    return;
  }
  keep(rel, fingerprint, *now, before, bytes);
}

void ExportMarks::keep(const std::string& rel, const std::string& fingerprint, const FileStatus& now,
                       const FileLook& before, std::string_view bytes) {
  Mark mark{fingerprint, now, {}};
  if (within_tick(now, before.clock_ns)) mark.recheck = digest_of(bytes);
  kept_[rel] = std::move(mark);
}

bool ExportMarks::still_holds(const std::string& rel, const Mark& mark, std::int64_t clock_ns) {
  const auto now = status_of(rel);
  if (!now || *now != mark.status || within_tick(*now, clock_ns)) return false;
  // From here on any write moves the status, so bytes read now are the ones the mark stands for.
  try {
    const auto place = folders_.place(rel, WhenMissing::Absent);
    if (place.dir < 0) return false;
    const auto fd = open_tree_file(place.dir, place.name, rel);
    return digest_of(read_all(fd.get())) == mark.recheck;
  } catch (const AppError&) {
    return false;
  }
}

void ExportMarks::save() {
  const std::int64_t clock_ns = file_clock_ns();
  std::string text(kMarksHeader);
  text += '\n';
  for (const auto& [rel, mark] : kept_) {
    if (rel.find('\n') != std::string::npos) continue;
    if (!mark.recheck.empty() && !still_holds(rel, mark, clock_ns)) continue;
    text += mark_line(rel, mark.fingerprint, mark.status);
  }
  try {
    write_file_atomic(file_, text);
  } catch (const AppError&) {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
}

}  // namespace zelt::sync
