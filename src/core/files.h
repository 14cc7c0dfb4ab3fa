#pragma once
// File helpers shared by every subsystem.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

namespace fs = std::filesystem;

struct AtomicWriteOptions {
  // Permission bits of a file that did not exist, before the file-creation mask.
  unsigned new_file_mode = 0644;
  // A file already at the path keeps its permission bits.
  bool keep_mode = false;
};

// Writes the bytes to a new hidden file beside `path` (a unique name, created
// exclusively, never through a link), flushes them to disk and renames the
// file over `path`, so a reader never sees a half-written file and a crash
// leaves no visible stray. Throws AppError Io.
void write_file_atomic(const fs::path& path, std::string_view bytes, const AtomicWriteOptions& options = {});
// Appends the bytes to `path`, creating it; a link there is refused. Throws AppError Io.
void append_file_nofollow(const fs::path& path, std::string_view bytes);
// How a plain write treats a symbolic link at the file's own name: followed to
// its target, or refused (the write fails with the system's ELOOP text).
enum class FinalLink { Follow, Refuse };
// Writes the bytes to `path`, creating the file (0666 before the process's
// mask) or truncating an existing one; the parent folder must exist. Throws
// AppError Io; bytes written before a failure stay.
void write_file_truncating(const fs::path& path, std::string_view bytes, FinalLink link);
// Reads a whole file; none when it cannot be read.
std::optional<std::string> read_file(const fs::path& path);
// Reads an open file to its end (the descriptor stays open) or throws AppError Io.
std::string read_fd(int fd);
// Reads a whole file or throws AppError Io.
std::string read_file_or_throw(const fs::path& path);
// Creates the folder with all missing parents or throws AppError Io.
void create_dirs(const fs::path& path);
// Whether `path` is `folder` or lies below it, both canonical, compared whole
// component by whole component ("/a/b2" is not inside "/a/b").
bool path_is_within(const fs::path& path, const fs::path& folder);
// The path as UTF-8 text, bytes that are not UTF-8 replaced by U+FFFD.
std::string path_text(const fs::path& path);

}  // namespace zelt
