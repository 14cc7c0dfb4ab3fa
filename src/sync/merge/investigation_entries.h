#pragma once
// The three-way merge of one list column of an investigation (hypotheses,
// evidence, suggested steps, history, gate log, sections): entries meet by a
// stable identity and are combined against their common base version.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::sync {

// How an entry without a `uid` is recognised.
enum class EntryKind {
  Evidence = 0,    // by `at`
  Hypothesis = 1,  // by `id`, else by `claim`
  Step = 2,        // by `step`
  Item = 3,        // by `id`, else by `at`, `text`, `detail` and `kind`
};

// Content key → "u:<uid>" for content keys that carried exactly one uid.
using UidAliases = std::map<std::string, std::string>;

// The column's entries: absent, null or a blank text give none; an array, or a
// text holding one, gives its elements. None for any other value (unreadable).
std::optional<std::vector<Json>> read_entry_list(const Json& row, const std::string& column);

std::string content_key(EntryKind kind, const Json& entry);
UidAliases uid_aliases(EntryKind kind, const std::vector<Json>& entries);
std::string entry_key(const UidAliases& aliases, EntryKind kind, const Json& entry);
// The entries by key; a later entry with a key replaces an earlier one.
std::map<std::string, Json> index_entries(const UidAliases& aliases, EntryKind kind, const std::vector<Json>& list);
// Plain JSON equality; hypotheses ignore their number.
bool entries_equal(EntryKind kind, const Json& a, const Json& b);
// The primary entry with `uid`, `by` and `at` filled from the secondary where missing.
Json combine_entries(const Json& primary, const Json& secondary);

struct EntryMerge {
  std::vector<Json> list;
  std::set<std::string> taken;  // keys of entries that come from the incoming side
};

struct ListMerge {
  std::vector<Json> list;
  bool merged = false;  // both sides changed the column
  std::set<std::string> taken;
};

EntryMerge merge_entries(const UidAliases& aliases, EntryKind kind, const std::vector<Json>& base,
                         const std::vector<Json>& local, const std::vector<Json>& incoming, bool incoming_wins);

// None when the column is unreadable in any of the three rows. Only one side
// changed it: that side's list, unmerged.
std::optional<ListMerge> merge_entry_list(const UidAliases& aliases, EntryKind kind, const std::string& column,
                                          const Json& base_row, const Json& local_row, const Json& incoming_row,
                                          bool incoming_wins);

// Whether the row has the member and its value differs from the base row's.
bool column_changed(const Json& row, const Json& base_row, const std::string& column);

}  // namespace zelt::sync
