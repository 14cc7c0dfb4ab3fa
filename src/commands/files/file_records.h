#pragma once
// Argument records of the file commands of the application-data directory and
// of the text export. Each field list is the record's key matcher: exact,
// case-sensitive member names, any other member ignored. The binary export's
// record is shared with the workspace's binary write (dispatch/records.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/decode.h"

namespace zelt {

struct FileHashArgs {
  std::string path;
  ZELT_RECORD(FileHashArgs, ZELT_FIELD(path))
};

struct FileReadArgs {
  std::string path;
  ZELT_RECORD(FileReadArgs, ZELT_FIELD(path))
};

struct FileDeleteArgs {
  std::string path;
  ZELT_RECORD(FileDeleteArgs, ZELT_FIELD(path))
};

struct FileOpenArgs {
  std::string path;
  ZELT_RECORD(FileOpenArgs, ZELT_FIELD(path))
};

// `data` is a JSON array of byte values; a missing or null `subdir` means "documents".
struct FileSaveArgs {
  std::string filename;
  std::vector<std::uint8_t> data;
  std::optional<std::string> subdir;
  ZELT_RECORD(FileSaveArgs, ZELT_FIELD(filename), ZELT_FIELD(data), ZELT_FIELD(subdir))
};

struct ExportWriteArgs {
  std::string path;
  std::string contents;
  ZELT_RECORD(ExportWriteArgs, ZELT_FIELD(path), ZELT_FIELD(contents))
};

}  // namespace zelt
