#pragma once
// What happens when an incoming record meets the local row with the same key:
// the decision by stamps, the row comparison and the three-way field merge.
// All pure: the per-table import reads the rows and writes the outcome.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

enum class MergeOutcome {
  Insert,        // no local row
  Unchanged,     // rows equal, or the table has no stamp to decide by
  TakeIncoming,  // the incoming stamp is newer, or the stamps are equal
  KeepLocal,     // the local stamp is newer
};

struct MergeDecision {
  MergeOutcome outcome;
  // Both sides changed since the last sync: merge field by field, the side of
  // the outcome winning the conflicting fields.
  bool merge = false;
  bool operator==(const MergeDecision&) const = default;
};

// Stamps are compared by their instants (an unreadable or missing one counts as
// the epoch); whether a side changed since the last sync is decided by comparing
// its stamp text byte for byte with the seen stamp.
MergeDecision decide_record_merge(bool has_timestamp_column, bool local_exists, bool rows_equal,
                                  const std::optional<std::string>& incoming_stamp,
                                  const std::optional<std::string>& local_stamp,
                                  const std::optional<std::string>& seen_stamp);

// Whether the local row equals the incoming one in every given column that is
// not local-only (an absent member equals only another absent member). False
// without a local row; true for an empty column list.
bool rows_equal(const std::optional<Json>& local, std::span<const std::string> columns,
                std::span<const std::string_view> local_only_columns, const Json& incoming);

struct FieldMerge {
  Json row;                            // the merged row
  std::vector<std::string> conflicts;  // columns both sides changed differently, ascending
};

// The three-way merge of the local and the incoming row against the base row
// (their state at the last sync). None without a base row, except for
// investigations, whose documents are always merged against an empty base.
std::optional<FieldMerge> merge_row_fields(const SyncedTable& table, const std::optional<Json>& base,
                                           const Json& local, const Json& incoming, bool incoming_wins);

}  // namespace zelt::sync
