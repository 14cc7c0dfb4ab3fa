/*
 * Plain argument structs, each listing its members a second time in ZELT_RECORD, so a member that
 * is added or renamed must change in both places.
 */
#pragma once
// Argument records whose shape the command table itself fixes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/decode.h"

namespace zelt {

struct HistoryArgs {
  std::string org_id;
  // Held as an optional, so a body can tell an absent limit from a limit of 0.
  std::optional<std::uint32_t> limit;
  ZELT_RECORD(HistoryArgs, ZELT_FIELD(org_id), ZELT_FIELD(limit))
};

struct RestoreArgs {
  std::string org_id;
  std::string table;
  std::string id;
  ZELT_RECORD(RestoreArgs, ZELT_FIELD(org_id), ZELT_FIELD(table), ZELT_FIELD(id))
};

struct DetailArgs {
  std::string org_id;
  std::string table;
  std::string id;
  ZELT_RECORD(DetailArgs, ZELT_FIELD(org_id), ZELT_FIELD(table), ZELT_FIELD(id))
};

// `data` is a JSON array of byte values; a Base64 text is refused.
struct WsWriteBinaryArgs {
  std::string path;
  // Raw bytes, each 0 to 255; zeros are ordinary content, so the length comes from the vector and
  // not from a terminator.
  std::vector<std::uint8_t> data;
  ZELT_RECORD(WsWriteBinaryArgs, ZELT_FIELD(path), ZELT_FIELD(data))
};

struct ExportWriteBinaryArgs {
  std::string path;
  std::vector<std::uint8_t> data;
  ZELT_RECORD(ExportWriteBinaryArgs, ZELT_FIELD(path), ZELT_FIELD(data))
};

struct DiagnosticsArgs {
  std::string dest_path;
  std::string policy_json;
  std::string app_version;
  std::optional<std::string> space_id;
  ZELT_RECORD(DiagnosticsArgs, ZELT_FIELD(dest_path), ZELT_FIELD(policy_json), ZELT_FIELD(app_version),
              ZELT_FIELD(space_id))
};

}  // namespace zelt
