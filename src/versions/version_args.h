#pragma once
// The argument records of the version commands.
#include <optional>
#include <string>

#include "dispatch/decode.h"

namespace zelt::versions {

// One version of a file or record: `source` "local" names a copy in the
// version store by its id, any other source a commit of the space repository.
struct VersionContentArgs {
  std::string org_id;
  std::string source;
  std::string id;
  std::string kind;  // "file" or "record"
  std::optional<std::string> table;
  std::optional<std::string> record_id;
  std::optional<std::string> path;  // inside the space's workspace folder
  ZELT_RECORD(VersionContentArgs, ZELT_FIELD(org_id), ZELT_FIELD(source), ZELT_FIELD(id), ZELT_FIELD(kind),
              ZELT_FIELD(table), ZELT_FIELD(record_id), ZELT_FIELD(path))
};

struct SnapshotRecordArgs {
  std::string org_id;
  std::string table;
  std::string record_id;
  std::optional<std::string> reason;  // absent: "agent"
  ZELT_RECORD(SnapshotRecordArgs, ZELT_FIELD(org_id), ZELT_FIELD(table), ZELT_FIELD(record_id), ZELT_FIELD(reason))
};

struct VersionsListArgs {
  std::string org_id;
  std::string kind;
  std::optional<std::string> table;
  std::optional<std::string> record_id;
  std::optional<std::string> path;
  ZELT_RECORD(VersionsListArgs, ZELT_FIELD(org_id), ZELT_FIELD(kind), ZELT_FIELD(table), ZELT_FIELD(record_id),
              ZELT_FIELD(path))
};

}  // namespace zelt::versions
