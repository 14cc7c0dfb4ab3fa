#pragma once
// The words in which every list of changes speaks to people: the group and the
// noun of each synced table, a record's title, the fields and lines that
// changed, and the order of a list. All pure; table names compare exactly.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// Tables whose rows only hang off other records: counted per table, never listed.
bool is_detail_table(std::string_view table);
// "knowledge", "model", "cases", "profiles", "chats", or "files" for any other name.
std::string_view change_group_of_table(std::string_view table);
// What one row of the table is called in a change list ("file" for unknown names).
std::string_view noun_of_table(std::string_view table);

// The first non-blank of title, name, original_name, filename (trimmed, at most
// 80 characters); else the white-space-collapsed content (at most 80); else a
// string id whole; else "record".
std::string derive_record_title(const Json& row);

// Whether the name's extension (after its last "."; the whole name without one),
// ASCII-lower-cased, is one of the text extensions.
bool is_text_file_name(std::string_view name);

// (added, removed) lines between two contents, as multisets of lines: "\r\n" and
// "\n" end lines alike, and moving a line changes nothing.
std::pair<std::uint64_t, std::uint64_t> count_changed_lines(std::string_view old_content,
                                                            std::string_view new_content);

// The member names on which the rows disagree (absent differs from null, 1 from
// 1.0), leaving out the local-only columns and updated_at, created_at, version;
// sorted, without repeats.
std::vector<std::string> list_changed_fields(std::span<const std::string_view> local_only, const Json& a,
                                             const Json& b);

// Stable sort by group rank, then table name, then lower-cased title.
void sort_change_rows(std::vector<ChangeRow>& rows);

// None without a machine id; the name known for it; else the fallback.
std::optional<std::string> machine_label(const std::optional<std::string>& machine_id,
                                         const std::map<std::string, std::string>* names,
                                         std::string_view fallback);

// A list of changes as it reaches the page.
struct ChangeList {
  std::vector<ChangeRow> rows;
  std::map<std::string, std::uint64_t> folded;  // detail-table rows per table
  std::uint64_t left_out = 0;
};

// {"rows":[...],"folded":{...},"left_out":n}, folded in ascending name order.
Json write_change_list(const ChangeList& list);

}  // namespace zelt::sync
