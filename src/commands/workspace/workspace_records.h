#pragma once
// Argument records of the workspace commands. Each field list is the record's
// key matcher: exact member names, any other member ignored. The binary
// write's record is shared with the binary export (dispatch/records.h).
#include <cstdint>
#include <optional>
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct WsListArgs {
  std::string path;
  ZELT_RECORD(WsListArgs, ZELT_FIELD(path))
};

// `max_bytes` bounds only the binary read; the text read answers the whole file.
struct WsReadArgs {
  std::string path;
  std::optional<std::uint64_t> max_bytes;
  ZELT_RECORD(WsReadArgs, ZELT_FIELD(path), ZELT_FIELD(max_bytes))
};

// A missing `reason` is "user".
struct WsWriteArgs {
  std::string path;
  std::string content;
  std::optional<std::string> reason;
  ZELT_RECORD(WsWriteArgs, ZELT_FIELD(path), ZELT_FIELD(content), ZELT_FIELD(reason))
};

struct WsMkdirArgs {
  std::string path;
  ZELT_RECORD(WsMkdirArgs, ZELT_FIELD(path))
};

struct WsDeleteArgs {
  std::string path;
  ZELT_RECORD(WsDeleteArgs, ZELT_FIELD(path))
};

struct WsRenameArgs {
  std::string from;
  std::string to;
  ZELT_RECORD(WsRenameArgs, ZELT_FIELD(from), ZELT_FIELD(to))
};

struct WsSearchArgs {
  std::string query;
  ZELT_RECORD(WsSearchArgs, ZELT_FIELD(query))
};

// A missing or null `limit` is 50, and 0 is 1.
struct WsGrepArgs {
  std::string query;
  std::optional<std::uint32_t> limit;
  ZELT_RECORD(WsGrepArgs, ZELT_FIELD(query), ZELT_FIELD(limit))
};

}  // namespace zelt
