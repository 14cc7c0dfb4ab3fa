/*
 * Merges one list column of a row from a base, a local and an incoming version. merge_entry_list
 * reads the three lists, tests which side changed the column and calls merge_entries only when
 * both did; otherwise it passes one side's list on. Entries meet by the key entry_key gives, so
 * the aliases from uid_aliases have to be built first and stay the same for the merge and for
 * later lookups in its result. The `taken` keys tell the caller which entries came from the
 * incoming side.
 */
#include "sync/merge/investigation_entries.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/tables/json_members.h"

namespace zelt::sync {

namespace {

bool has_text(const Json& value, const char* name) {
  const Json* m = find_member(value, name);
  return m && m->is_string();
}

// The entry's edit stamp: `updated_at`, or `at` when it has no `updated_at`.
std::optional<std::string> edit_stamp(const Json& entry) {
  const Json* m = find_member(entry, "updated_at");
  if (!m) m = find_member(entry, "at");
  if (m && m->is_string()) return m->get<std::string>();
  return std::nullopt;
}

}  // namespace

std::map<std::string, Json> index_entries(const UidAliases& aliases, EntryKind kind, const std::vector<Json>& list) {
  std::map<std::string, Json> index;
  for (const auto& entry : list) index[entry_key(aliases, kind, entry)] = entry;
  return index;
}

std::optional<std::vector<Json>> read_entry_list(const Json& row, const std::string& column) {
  auto it = row.is_object() ? row.find(column) : row.end();
  if (it == row.end() || it->is_null()) return std::vector<Json>{};
  Json array;
  if (it->is_array()) {
    array = *it;
  } else if (it->is_string()) {
    auto text = trim_white_space(it->get_ref<const std::string&>());
    if (text.empty()) return std::vector<Json>{};
    // Parsing runs without exceptions: broken JSON yields a discarded value, which fails the array
    // test. It is then reported as unreadable and not as an empty list, which a merge would take
    // for the removal of all entries.
    array = Json::parse(text, nullptr, false);
    if (!array.is_array()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return std::vector<Json>(array.begin(), array.end());
}

// The prefixes keep the ways of recognising an entry apart: a hypothesis with the id "H2" gives
// "h:H2", while one without an id whose claim reads "H2" gives "hc:H2".
std::string content_key(EntryKind kind, const Json& entry) {
  switch (kind) {
    case EntryKind::Evidence: return "t:" + json_text_or_empty(entry, "at");
    case EntryKind::Hypothesis:
      return has_text(entry, "id") ? "h:" + json_text_or_empty(entry, "id") : "hc:" + json_text_or_empty(entry, "claim");
    case EntryKind::Step: return "s:" + json_text_or_empty(entry, "step");
    case EntryKind::Item:
      if (has_text(entry, "id")) return "i:" + json_text_or_empty(entry, "id");
      return fmt::format("e:{}|{}|{}|{}", json_text_or_empty(entry, "at"), json_text_or_empty(entry, "text"),
                         json_text_or_empty(entry, "detail"), json_text_or_empty(entry, "kind"));
  }
  return {};
}

// Lets a copy without a uid meet the copy that has one. A single uid `a` under one content key
// gives the alias "u:a"; uids `a` and `b` under the same key give no alias, since either could be
// meant.
UidAliases uid_aliases(EntryKind kind, const std::vector<Json>& entries) {
  std::map<std::string, std::set<std::string>> uids;
  for (const auto& entry : entries)
    if (has_text(entry, "uid")) uids[content_key(kind, entry)].insert(json_text_or_empty(entry, "uid"));
  UidAliases aliases;
  for (const auto& [key, set] : uids)
    if (set.size() == 1) aliases[key] = "u:" + *set.begin();
  return aliases;
}

std::string entry_key(const UidAliases& aliases, EntryKind kind, const Json& entry) {
  // The entry's own uid goes before its content, so an edited text or a new number does not break
  // the match.
  if (has_text(entry, "uid")) return "u:" + json_text_or_empty(entry, "uid");
  auto key = content_key(kind, entry);
  auto alias = aliases.find(key);
  return alias == aliases.end() ? key : alias->second;
}

bool entries_equal(EntryKind kind, const Json& a, const Json& b) {
  if (kind == EntryKind::Hypothesis && a.is_object() && b.is_object()) {
    // A side that only renumbered a hypothesis has not edited it, so the copies are compared
    // without `id`.
    Json x = a, y = b;
    x.erase("id");
    y.erase("id");
    return json_equal_strict(x, y);
  }
  return json_equal_strict(a, b);
}

Json combine_entries(const Json& primary, const Json& secondary) {
  Json out = primary;
  if (out.is_object() && secondary.is_object()) {
    // Only absent members are filled; one that is present with null stays null. Nothing else comes
    // over, so the winner's content is not mixed with the loser's.
    for (const char* name : {"uid", "by", "at"}) {
      auto it = secondary.find(name);
      if (!out.contains(name) && it != secondary.end()) out[name] = *it;
    }
  }
  return out;
}

EntryMerge merge_entries(const UidAliases& aliases, EntryKind kind, const std::vector<Json>& base,
                         const std::vector<Json>& local, const std::vector<Json>& incoming, bool incoming_wins) {
  const auto base_index = index_entries(aliases, kind, base);
  const auto incoming_index = index_entries(aliases, kind, incoming);
  EntryMerge out;
  std::set<std::string> met;

  auto take_incoming = [&](const Json& theirs, const Json& mine, const std::string& key) {
    out.list.push_back(combine_entries(theirs, mine));
    out.taken.insert(key);
  };

  for (const auto& mine : local) {
    auto key = entry_key(aliases, kind, mine);
    // Of entries repeating a key in the local list, the first is merged and the others are
    // dropped.
    if (!met.insert(key).second) continue;
    auto b = base_index.find(key);
    auto i = incoming_index.find(key);
    const bool in_base = b != base_index.end();
    // An entry the base does not have is new here, so its absence on the incoming side is no
    // removal.
    if (i == incoming_index.end()) {
      // Removed on the incoming side: gone unless edited here.
      if (!in_base || !entries_equal(kind, mine, b->second)) out.list.push_back(mine);
      continue;
    }
    const Json& theirs = i->second;
    // The local entry stays when the incoming one is unchanged since the base or already says the
    // same. Without a base entry only equality counts, as nothing shows who edited.
    const bool agree = in_base ? (entries_equal(kind, theirs, b->second) || entries_equal(kind, theirs, mine))
                               : entries_equal(kind, theirs, mine);
    if (agree) {
      out.list.push_back(combine_entries(mine, theirs));
    } else if (in_base && entries_equal(kind, mine, b->second)) {
      take_incoming(theirs, mine, key);
    } else {
      auto mine_stamp = edit_stamp(mine);
      auto their_stamp = edit_stamp(theirs);
      bool theirs_wins = incoming_wins;
      // Both sides edited the entry. Stamps are compared as text, so "10:05" beats "10:04"; equal
      // or missing stamps leave the choice to `incoming_wins`.
      if (mine_stamp && their_stamp && *mine_stamp != *their_stamp) theirs_wins = *their_stamp > *mine_stamp;
      if (theirs_wins)
        take_incoming(theirs, mine, key);
      else
        out.list.push_back(combine_entries(mine, theirs));
    }
  }

  for (const auto& theirs : incoming) {
    auto key = entry_key(aliases, kind, theirs);
    // Passes over keys the local loop has settled and repeats within the incoming list. An entry
    // removed here but edited there gets through and returns.
    if (!met.insert(key).second) continue;
    auto b = base_index.find(key);
    // Removed here and left alone there: stays removed.
    if (b != base_index.end() && entries_equal(kind, theirs, b->second)) continue;
    out.list.push_back(theirs);
    out.taken.insert(key);
  }
  return out;
}

bool column_changed(const Json& row, const Json& base_row, const std::string& column) {
  // A row without the column counts as unchanged, so a partial row does not read as clearing it.
  if (!row.is_object()) return false;
  auto it = row.find(column);
  if (it == row.end()) return false;
  auto before = base_row.is_object() ? base_row.find(column) : base_row.end();
  return before == base_row.end() || !json_equal_strict(*it, *before);
}

std::optional<ListMerge> merge_entry_list(const UidAliases& aliases, EntryKind kind, const std::string& column,
                                          const Json& base_row, const Json& local_row, const Json& incoming_row,
                                          bool incoming_wins) {
  auto base = read_entry_list(base_row, column);
  auto local = read_entry_list(local_row, column);
  auto incoming = read_entry_list(incoming_row, column);
  if (!base || !local || !incoming) return std::nullopt;
  const bool local_changed = column_changed(local_row, base_row, column);
  const bool incoming_changed = column_changed(incoming_row, base_row, column);
  ListMerge out;
  if (incoming_changed && local_changed) {
    auto merged = merge_entries(aliases, kind, *base, *local, *incoming, incoming_wins);
    out.list = std::move(merged.list);
    out.taken = std::move(merged.taken);
    out.merged = true;
  } else if (incoming_changed) {
    // The whole list is the incoming one, so all its keys are taken, even those of entries equal
    // to the base.
    out.list = std::move(*incoming);
    for (const auto& entry : out.list) out.taken.insert(entry_key(aliases, kind, entry));
  } else {
    // Also the result when neither side changed the column.
    out.list = std::move(*local);
  }
  return out;
}

}  // namespace zelt::sync
