/*
 * Merges two edited versions of an investigation against their base and returns just the columns
 * it settled. merge_investigation starts with the gate log and the custom sections, which need no
 * hypothesis numbers, then merges the hypothesis chain and the columns that refer to it.
 * Renumbering has to settle the chain before references are re-pointed, because the two sides may
 * use one number for different hypotheses. The chain is written last, since re-pointing can issue
 * new numbers too. An unreadable chain ends the work early and leaves the chain and its reference
 * columns out.
 */
#include "sync/merge/investigation_merge.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/merge/investigation_entries.h"
#include "sync/tables/json_members.h"

namespace zelt::sync {

namespace {

const std::string kChain = "reasoning_chain";

Json as_array(const std::vector<Json>& list) { return Json(list); }
std::string as_text(const std::vector<Json>& list) { return dump_compact(as_array(list)); }

const std::string* find_text(const std::map<std::string, std::string>& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Each version's hypotheses by key and by number.
struct HypothesisMaps {
  // The key is what stays comparable between versions; the number may differ from one to the next.
  std::map<std::string, std::string> key_to_id;
  std::map<std::string, std::string> id_to_key;
};

HypothesisMaps hypothesis_maps(const UidAliases& aliases, const std::vector<Json>& chain) {
  HypothesisMaps maps;
  for (const auto& entry : chain) {
    // Entries without a text id have no number to map and are passed over. Where a key or a number
    // repeats, the last entry wins.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
    auto key = entry_key(aliases, EntryKind::Hypothesis, entry);
    auto id = entry["id"].get<std::string>();
    maps.key_to_id[key] = id;
    maps.id_to_key[id] = key;
  }
  return maps;
}

// A column whose entries point at hypotheses, and where those references sit.
struct ReferenceColumn {
  std::string column;
  EntryKind kind;
  const char* list_member;  // an array of objects holding the reference; null: the entry itself holds it
  const char* id_member;
  const char* uid_member;
};

// An evidence entry refers through its list, as in "links": [{"hypothesis": "H2"}], a step
// directly through its own member, and a history entry through `ranking`. A uid beside the number
// takes precedence over it in repoint.
const ReferenceColumn kReferenceColumns[] = {
    {"evidence", EntryKind::Evidence, "links", "hypothesis", "hypothesis_uid"},
    {"suggested_steps", EntryKind::Step, nullptr, "checks_hypothesis", "checks_hypothesis_uid"},
    {"hypothesis_class_history", EntryKind::Item, "ranking", "id", "uid"},
};

// Calls `f` with every object of the entry that may hold a reference, for each
// of the three reference shapes.
template <class J, class F>
void for_each_reference_holder(J& entry, const ReferenceColumn& where, F&& f) {
  if (!entry.is_object()) return;
  if (!where.list_member) {
    f(entry);
    return;
  }
  auto it = entry.find(where.list_member);
  if (it == entry.end() || !it->is_array()) return;
  for (auto& item : *it)
    if (item.is_object()) f(item);
}

// Tries all three reference shapes on the entry, whatever column it came from. A shape that does
// not belong there could only raise the result, which costs nothing but a gap in the numbering.
std::uint64_t highest_reference(const Json& entry) {
  std::uint64_t highest = 0;
  for (const auto& where : kReferenceColumns) {
    for_each_reference_holder(entry, where, [&](const Json& holder) {
      auto it = holder.find(where.id_member);
      if (it != holder.end() && it->is_string()) highest = std::max(highest, hypothesis_number(it->get<std::string>()));
    });
  }
  return highest;
}

enum class Source { Local, Remote, Both };

const char* source_name(Source s) {
  switch (s) {
    case Source::Local: return "Local";
    case Source::Remote: return "Remote";
    case Source::Both: return "Both";
  }
  return "";
}

// Keeps references to the three maps, so they must outlive it. settle fills `finals_` (key to
// number) and `claims_` (number to key); repoint depends on both and must come after it.
class Renumbering {
 public:
  Renumbering(const HypothesisMaps& base, const HypothesisMaps& local, const HypothesisMaps& incoming,
              std::uint64_t highest)
      : base_(base), local_(local), incoming_(incoming), highest_(highest) {}

  // The number each hypothesis ends with, from the numbers the versions give it.
  void settle(const UidAliases& aliases, const std::vector<Json>& chain) {
    for (const auto& entry : chain) {
      auto key = entry_key(aliases, EntryKind::Hypothesis, entry);
      const auto* l = find_text(local_.key_to_id, key);
      const auto* r = find_text(incoming_.key_to_id, key);
      const auto* b = find_text(base_.key_to_id, key);
      // When the sides disagree, the one that left the base number wins: base H2, local H2 and
      // incoming H5 give H5. If both left it, or there is no base number, the greater wins,
      // compared as numbers so that H10 beats H9; a tie keeps the local one.
      if (l && r) {
        if (*l == *r) {
          finals_[key] = *l;
        } else if (b && *b == *l) {
          finals_[key] = *r;
        } else if (b && *b == *r) {
          finals_[key] = *l;
        } else {
          finals_[key] = hypothesis_number(*r) > hypothesis_number(*l) ? *r : *l;
        }
      } else if (l || r) {
        finals_[key] = l ? *l : *r;
      } else if (entry.is_object() && entry.contains("id") && entry["id"].is_string()) {
        finals_[key] = entry["id"].get<std::string>();
      }
    }
    // Two hypotheses with one number: the later keeps it only when it had it in
    // the base; the other gets a new number.
    for (const auto& entry : chain) {
      auto key = entry_key(aliases, EntryKind::Hypothesis, entry);
      auto final = finals_.find(key);
      if (final == finals_.end()) continue;
      const std::string number = final->second;
      // With 3 as the highest number, local adds A as H3 and incoming adds B as H3. A comes first
      // and claims H3, so B becomes H4. Had B carried H3 in the base, B would keep it and A would
      // become H4.
      auto claim = claims_.find(number);
      if (claim == claims_.end()) {
        claims_[number] = key;
        continue;
      }
      // A list that was not merged can hold one key twice; it does not conflict with itself.
      if (claim->second == key) continue;
      const auto* b = find_text(base_.key_to_id, key);
      if (b && *b == number) {
        const std::string earlier = claim->second;
        finals_[earlier] = fresh();
        claims_[finals_[earlier]] = earlier;
        claims_[number] = key;
      } else {
        final->second = fresh();
        claims_[final->second] = key;
      }
    }
  }

  const std::string* final_number(const std::string& key) const { return find_text(finals_, key); }

  // The id a reference held by an entry of `source` ends with.
  std::string repoint(Source source, const std::string& id, const std::optional<std::string>& uid) {
    // A uid names the hypothesis directly. Without one, the number is read in the sense it had for
    // the side the entry comes from.
    std::optional<std::string> key = uid ? std::optional<std::string>("u:" + *uid) : resolve(source, id);
    if (key) {
      if (const auto* number = final_number(*key)) return *number;
    }
    // The reference's own hypothesis has no final number, for instance because it was removed.
    // Keeping an id that another hypothesis now holds would silently point the reference at the
    // wrong one.
    auto claim = claims_.find(id);
    if (claim != claims_.end() && (!key || claim->second != *key)) {
      // The number now names another hypothesis.
      auto label = fmt::format("{}:{}", source_name(source), id);
      // Remembered by side and old id, so that all local references to a lost H3 get the same new
      // number and still belong together.
      auto it = fresh_for_references_.find(label);
      if (it == fresh_for_references_.end()) it = fresh_for_references_.emplace(label, fresh()).first;
      return it->second;
    }
    // No other hypothesis claims the number, so the reference may keep it even if it leads
    // nowhere.
    return id;
  }

  bool issued_fresh() const { return issued_fresh_; }

 private:
  // Counts on from the highest number found in the three versions, so a new number cannot match
  // one that a later entry or a reference still carries.
  std::string fresh() {
    issued_fresh_ = true;
    return fmt::format("H{}", ++highest_);
  }

  // The base hypothesis with this number, unless the side renumbered it.
  std::optional<std::string> through_base(const std::string& id, std::initializer_list<const HypothesisMaps*> sides) {
    const auto* key = find_text(base_.id_to_key, id);
    if (!key) return std::nullopt;
    for (const auto* side : sides) {
      // A side that lacks the hypothesis has removed it and not renumbered it, so the base meaning
      // still holds there.
      const auto* now = find_text(side->key_to_id, *key);
      if (now && *now != id) return std::nullopt;
    }
    return *key;
  }

  std::optional<std::string> resolve(Source source, const std::string& id) {
    if (source != Source::Both) {
      // The side's own chain goes first; the base helps only with a number that chain no longer
      // has.
      const auto& side = source == Source::Local ? local_ : incoming_;
      if (const auto* key = find_text(side.id_to_key, id)) return *key;
      return through_base(id, {&side});
    }
    const auto* l = find_text(local_.id_to_key, id);
    const auto* r = find_text(incoming_.id_to_key, id);
    // An entry equal on both sides has no single owner, so its number must mean the same to both.
    // If H4 is new on both sides for two different hypotheses, the result is none and repoint
    // decides by who claims the number.
    if (l && r && *l == *r) return *l;
    if (find_text(base_.id_to_key, id)) return through_base(id, {&local_, &incoming_});
    if (l && !r) return *l;
    if (r && !l) return *r;
    return std::nullopt;
  }

  const HypothesisMaps& base_;
  const HypothesisMaps& local_;
  const HypothesisMaps& incoming_;
  std::uint64_t highest_;
  std::map<std::string, std::string> finals_;
  std::map<std::string, std::string> claims_;
  std::map<std::string, std::string> fresh_for_references_;
  bool issued_fresh_ = false;
};

double confidence_of(const Json& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("confidence");
  return it != entry.end() && it->is_number() ? it->get<double>() : 0;
}

// The sections of `custom_sections`: none when the value is not a readable object.
std::optional<Json> read_sections(const Json& row) {
  auto it = row.is_object() ? row.find("custom_sections") : row.end();
  if (it == row.end() || it->is_null()) return Json::object();
  // Only JSON text is read here; any other value, like text that does not hold an object, counts
  // as unreadable.
  if (!it->is_string()) return std::nullopt;
  auto text = trim_white_space(it->get_ref<const std::string&>());
  if (text.empty()) return Json::object();
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

std::vector<Json> section_entries(const Json& sections, const std::string& name) {
  auto it = sections.find(name);
  if (it == sections.end() || !it->is_array()) return {};
  return std::vector<Json>(it->begin(), it->end());
}

void merge_custom_sections(const Json& base, const Json& local, const Json& incoming, bool incoming_wins,
                           std::map<std::string, Json>& out) {
  const std::string column = "custom_sections";
  // A change on one side only is left to the ordinary field merge, as is a column that cannot be
  // read.
  if (!column_changed(local, base, column) || !column_changed(incoming, base, column)) return;
  auto b = read_sections(base);
  auto l = read_sections(local);
  auto i = read_sections(incoming);
  if (!b || !l || !i) return;
  // Names come from the two edited versions only: a section found just in the base was removed on
  // both sides.
  std::set<std::string> names;
  for (const Json* sections : {&*l, &*i})
    for (auto it = sections->begin(); it != sections->end(); ++it) names.insert(it.key());
  Json merged = Json::object();
  for (const auto& name : names) {
    auto entries = merge_entries({}, EntryKind::Item, section_entries(*b, name), section_entries(*l, name),
                                 section_entries(*i, name), incoming_wins);
    // A section with no entries left is dropped instead of being stored as an empty list.
    if (!entries.list.empty()) merged[name] = as_array(entries.list);
  }
  out[column] = dump_compact(merged);
}

struct ColumnVersions {
  std::vector<Json> base, local, incoming;
};

std::optional<ColumnVersions> read_versions(const Json& base, const Json& local, const Json& incoming,
                                            const std::string& column) {
  auto b = read_entry_list(base, column);
  auto l = read_entry_list(local, column);
  auto i = read_entry_list(incoming, column);
  if (!b || !l || !i) return std::nullopt;
  return ColumnVersions{std::move(*b), std::move(*l), std::move(*i)};
}

}  // namespace

std::uint64_t hypothesis_number(std::string_view id) {
  if (id.empty() || id[0] != 'H') return 0;
  id.remove_prefix(1);
  if (!id.empty() && id[0] == '+') id.remove_prefix(1);
  if (id.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return 0;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so that `n * 10 + digit` cannot wrap. After 1844674407370955161 a
    // further 5 just fits into 64 bits, while a 6 gives 0.
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  return n;
}

std::map<std::string, Json> merge_investigation(const Json& base, const Json& local, const Json& incoming,
                                                bool incoming_wins) {
  std::map<std::string, Json> out;

  // Written only when both sides changed the log; otherwise the column is left out and the field
  // merge handles it.
  if (auto gate = merge_entry_list({}, EntryKind::Item, "gate_log", base, local, incoming, incoming_wins);
      gate && gate->merged)
    out["gate_log"] = as_text(gate->list);

  merge_custom_sections(base, local, incoming, incoming_wins, out);

  auto chains = read_versions(base, local, incoming, kChain);
  if (!chains) return out;
  // Only the base supplies aliases: an entry that lost its uid, or never got one, can still meet
  // the hypothesis the base knows by that uid.
  const auto chain_aliases = uid_aliases(EntryKind::Hypothesis, chains->base);
  auto chain = merge_entry_list(chain_aliases, EntryKind::Hypothesis, kChain, base, local, incoming, incoming_wins);
  if (!chain) return out;
  const auto base_maps = hypothesis_maps(chain_aliases, chains->base);
  const auto local_maps = hypothesis_maps(chain_aliases, chains->local);
  const auto incoming_maps = hypothesis_maps(chain_aliases, chains->incoming);

  struct Merged {
    const ReferenceColumn* where;
    UidAliases aliases;
    std::optional<ListMerge> result;
    std::optional<ColumnVersions> versions;
  };
  std::vector<Merged> columns;
  for (const auto& where : kReferenceColumns) {
    // The versions are kept beside the merged list, because the search for the highest number and
    // the choice of each entry's source need them.
    Merged m{&where, {}, std::nullopt, read_versions(base, local, incoming, where.column)};
    if (where.kind == EntryKind::Evidence && m.versions) m.aliases = uid_aliases(EntryKind::Evidence, m.versions->base);
    m.result = merge_entry_list(m.aliases, where.kind, where.column, base, local, incoming, incoming_wins);
    columns.push_back(std::move(m));
  }

  // Base numbers and references count as well, so the number of a removed hypothesis is not given
  // out again. With a chain up to H4 and a link citing H6, the first new number is H7.
  std::uint64_t highest = 0;
  for (const auto* version : {&chains->base, &chains->local, &chains->incoming})
    for (const auto& entry : *version) highest = std::max(highest, hypothesis_number(json_text_or_empty(entry, "id")));
  for (const auto& m : columns) {
    if (!m.versions) continue;
    for (const auto* version : {&m.versions->base, &m.versions->local, &m.versions->incoming})
      for (const auto& entry : *version) highest = std::max(highest, highest_reference(entry));
  }

  Renumbering numbers(base_maps, local_maps, incoming_maps, highest);
  // Runs before the sort by confidence, so in a merged chain the local entries claim their numbers
  // first. After the sort, confidence would decide who keeps a disputed number.
  numbers.settle(chain_aliases, chain->list);

  auto& hypotheses = chain->list;
  // Highest confidence first, with ties left in merge order. A chain that only one side changed
  // keeps the order that side gave it.
  if (chain->merged && hypotheses.size() > 1)
    std::stable_sort(hypotheses.begin(), hypotheses.end(),
                     [](const Json& a, const Json& b) { return confidence_of(a) > confidence_of(b); });
  bool renumbered = false;
  for (auto& entry : hypotheses) {
    auto key = entry_key(chain_aliases, EntryKind::Hypothesis, entry);
    const auto* number = numbers.final_number(key);
    if (!number) continue;
    const auto* l = find_text(local_maps.key_to_id, key);
    const auto* r = find_text(incoming_maps.key_to_id, key);
    // A number neither side stored has to be written, even if the chain itself was not merged.
    if ((!l || *l != *number) && (!r || *r != *number)) renumbered = true;
    if (entry.is_object()) entry["id"] = *number;
  }

  for (auto& m : columns) {
    if (!m.result) continue;
    auto& list = m.result->list;
    // Evidence and history go back into order by the text of `at`, since the merge puts incoming
    // additions at the end. Steps keep the merged order.
    if (m.result->merged && list.size() > 1 && m.where->kind != EntryKind::Step)
      std::stable_sort(list.begin(), list.end(),
                       [](const Json& a, const Json& b) { return json_text_or_empty(a, "at") < json_text_or_empty(b, "at"); });
    // The versions are present here: the merge gives a result only if the same three lists could
    // be read.
    const auto local_index = index_entries(m.aliases, m.where->kind, m.versions->local);
    const auto incoming_index = index_entries(m.aliases, m.where->kind, m.versions->incoming);
    bool changed = false;
    for (auto& entry : list) {
      auto key = entry_key(m.aliases, m.where->kind, entry);
      auto l = local_index.find(key);
      auto r = incoming_index.find(key);
      // The same id may name different hypotheses on the two sides, so the entry's origin decides
      // how it is read. Equality is tested first, because `taken` also holds unchanged entries
      // when only the incoming side changed the column.
      Source source = Source::Local;
      if (l != local_index.end() && r != incoming_index.end() && entries_equal(m.where->kind, l->second, r->second))
        source = Source::Both;
      else if (m.result->taken.count(key))
        source = Source::Remote;
      for_each_reference_holder(entry, *m.where, [&](Json& holder) {
        auto id = holder.find(m.where->id_member);
        if (id == holder.end() || !id->is_string()) return;
        auto uid = holder.find(m.where->uid_member);
        std::optional<std::string> uid_text;
        if (uid != holder.end() && uid->is_string()) uid_text = uid->get<std::string>();
        auto now = numbers.repoint(source, id->get<std::string>(), uid_text);
        if (now != id->get_ref<const std::string&>()) {
          *id = now;
          changed = true;
        }
      });
    }
    // A column changed by one side, or by none, is still written when a reference in it moved;
    // otherwise it would keep the old number.
    if (m.result->merged || changed) out[m.where->column] = as_text(list);
  }

  // This test has to follow the loop above, as re-pointing alone can issue a new number.
  if (chain->merged || numbers.issued_fresh() || renumbered) {
    out[kChain] = as_text(hypotheses);
    // An empty chain, or a first entry that is not an object, leaves no leading hypothesis; both
    // columns are then set to null so that no old claim remains.
    const Json* top = !hypotheses.empty() && hypotheses.front().is_object() ? &hypotheses.front() : nullptr;
    auto member_or_null = [&](const char* name) -> Json {
      if (!top) return nullptr;
      auto it = top->find(name);
      return it == top->end() ? Json(nullptr) : *it;
    };
    out["hypothesis"] = member_or_null("claim");
    out["confidence"] = member_or_null("confidence");
  }
  return out;
}

}  // namespace zelt::sync
