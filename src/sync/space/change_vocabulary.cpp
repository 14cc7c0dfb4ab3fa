/*
 * Supplies the wording, comparison and ordering behind a list of changes. Table names are looked
 * up in constant tables that give a group and a noun, with the file words as the fallback for
 * names not found there. Titles come from the row's own JSON, and two versions of a record or text
 * are compared by field or by line. Other functions order the rows by group, table and title and
 * write the finished list as JSON. Nothing is kept between calls, so the functions can be used in
 * any order.
 */
#include "sync/space/change_vocabulary.h"

#include <algorithm>
#include <unordered_map>

#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

using sv = std::string_view;

struct TableWords {
  sv table;
  sv group;
  sv noun;
};

// The group texts must also stand in kGroupOrder, since group_rank puts a group missing there
// after all the others.
constexpr TableWords kWords[] = {
    {"kb_nodes", "knowledge", "node"},
    {"kb_links", "knowledge", "link"},
    {"kb_reviews", "knowledge", "review"},
    {"kb_documents", "knowledge", "document"},
    {"kb_embeddings", "knowledge", "embedding"},
    {"inferred_files", "knowledge", "inferred file"},
    {"teaching_events", "knowledge", "teaching"},
    {"pending_kb_links", "knowledge", "pending link"},
    {"spine_slots", "model", "subsystem"},
    {"spine_ops_log", "model", "model change"},
    {"ontology_nodes", "model", "model node"},
    {"system_indexes", "model", "system index"},
    {"knowledge_indexes", "model", "index"},
    {"equipment_registry", "model", "machine"},
    {"investigations", "cases", "case"},
    {"investigation_links", "cases", "case link"},
    {"workflow_profiles", "profiles", "profile"},
    {"chat_sessions", "chats", "chat"},
    {"chat_messages", "chats", "message"},
    {"chat_attachments", "chats", "attachment"},
    {"chat_session_summaries", "chats", "chat summary"},
};

constexpr sv kDetailTables[] = {"kb_links",        "kb_embeddings",    "chat_messages",       "spine_ops_log",
                                "teaching_events", "pending_kb_links", "investigation_links", "chat_session_summaries"};

// A group's position here is its rank in sort_change_rows, so reordering the entries reorders the
// list: knowledge is 0 and chats is 5.
constexpr sv kGroupOrder[] = {"knowledge", "model", "cases", "files", "profiles", "chats"};

constexpr sv kTextExtensions[] = {"md",  "js",  "ts",  "py",  "sh",   "txt",  "htm",  "css",  "csv", "tsv",
                                  "xml", "svg", "yml", "ini", "cfg",  "html", "json", "yaml", "toml"};

constexpr sv kNeverChangedFields[] = {"updated_at", "created_at", "version"};

const TableWords* find_words(sv table) {
  for (const auto& w : kWords)
    if (w.table == table) return &w;
  return nullptr;
}

std::size_t group_rank(sv group) {
  auto it = std::find(std::begin(kGroupOrder), std::end(kGroupOrder), group);
  return static_cast<std::size_t>(it - std::begin(kGroupOrder));  // 6 for any other text
}

constexpr std::size_t kTitleLength = 80;

// Lines of a text: "\n" ends a line, a "\r" right before it goes with it, and a
// last piece without a line end is a line too.
template <class F>
void for_each_line(sv text, F&& f) {
  // An empty text yields no line, and a final line end adds none: "a\r\nb" and "a\nb\n" both yield
  // a and b. The views handed to f point into text.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == sv::npos) {
      f(text.substr(start));
      return;
    }
    sv line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    start = end + 1;
  }
}

}  // namespace

bool is_detail_table(sv table) {
  return std::find(std::begin(kDetailTables), std::end(kDetailTables), table) != std::end(kDetailTables);
}

sv change_group_of_table(sv table) {
  const TableWords* w = find_words(table);
  return w ? w->group : "files";
}

sv noun_of_table(sv table) {
  const TableWords* w = find_words(table);
  return w ? w->noun : "file";
}

std::string derive_record_title(const Json& row) {
  if (!row.is_object()) return "record";
  for (const char* name : {"title", "name", "original_name", "filename"}) {
    auto it = row.find(name);
    if (it == row.end() || !it->is_string()) continue;
    // A blank candidate falls through to the next name, so a title of spaces with the name "Pump"
    // gives "Pump".
    sv trimmed = trim_white_space(it->get_ref<const std::string&>());
    if (!trimmed.empty()) return std::string(first_code_points(trimmed, kTitleLength));
  }
  auto content = row.find("content");
  if (content != row.end() && content->is_string()) {
    std::string collapsed = collapse_white_space(content->get_ref<const std::string&>());
    if (!collapsed.empty()) return std::string(first_code_points(collapsed, kTitleLength));
  }
  auto id = row.find("id");
  if (id != row.end() && id->is_string()) return id->get<std::string>();
  return "record";
}

bool is_text_file_name(sv name) {
  auto dot = name.rfind('.');
  // Notes.MD gives md and matches, while a name ending in a dot gives an empty extension, which
  // matches nothing.
  sv ext = dot == sv::npos ? name : name.substr(dot + 1);
  std::string lower(ext);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return std::find(std::begin(kTextExtensions), std::end(kTextExtensions), lower) != std::end(kTextExtensions);
}

std::pair<std::uint64_t, std::uint64_t> count_changed_lines(sv old_content, sv new_content) {
  const std::string old_text = utf8_lossy(old_content);
  const std::string new_text = utf8_lossy(new_content);
  // The keys are views into old_text and new_text, so both strings have to outlive the map.
  std::unordered_map<sv, std::int64_t> balance;
  // Old lines count down and new lines up, so equal lines cancel out. From a, a, b to a, b, c the
  // balance is a -1, b 0, c +1, which returns one added and one removed.
  for_each_line(old_text, [&](sv line) { --balance[line]; });
  for_each_line(new_text, [&](sv line) { ++balance[line]; });
  std::uint64_t added = 0, removed = 0;
  for (const auto& [line, n] : balance) {
    if (n > 0) added += static_cast<std::uint64_t>(n);
    if (n < 0) removed += static_cast<std::uint64_t>(-n);
  }
  return {added, removed};
}

std::vector<std::string> list_changed_fields(std::span<const sv> local_only, const Json& a, const Json& b) {
  std::vector<std::string> out;
  const auto consider = [&](const std::string& name) {
    if (std::find(local_only.begin(), local_only.end(), name) != local_only.end()) return;
    if (std::find(std::begin(kNeverChangedFields), std::end(kNeverChangedFields), name) !=
        std::end(kNeverChangedFields))
      return;
    auto in_a = a.find(name);
    auto in_b = b.find(name);
    bool has_a = in_a != a.end(), has_b = in_b != b.end();
    if (!has_a && !has_b) return;
    if (has_a && has_b && json_equal_strict(*in_a, *in_b)) return;
    out.push_back(name);
  };
  if (a.is_object())
    for (auto it = a.begin(); it != a.end(); ++it) consider(it.key());
  if (b.is_object())
    for (auto it = b.begin(); it != b.end(); ++it) consider(it.key());
  // A field present in both rows with different values was pushed once by each loop; unique only
  // drops neighbours, so the sort has to come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void sort_change_rows(std::vector<ChangeRow>& rows) {
  struct Keyed {
    std::size_t rank;
    std::string lower_title;
    ChangeRow row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  // Braced initialisers run left to right, so the rank and the lower-cased title are taken before
  // the row is moved away. The title is lower-cased once per row here rather than in each
  // comparison.
  for (auto& r : rows) keyed.push_back({group_rank(r.group), unicode_lower(r.title), std::move(r)});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.row.table != y.row.table) return x.row.table < y.row.table;
    return x.lower_title < y.lower_title;
  });
  // rows holds moved-from elements until this loop refills them in sorted order; its size has not
  // changed.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

std::optional<std::string> machine_label(const std::optional<std::string>& machine_id,
                                         const std::map<std::string, std::string>* names, sv fallback) {
  if (!machine_id) return std::nullopt;
  // names may be null, in which case a machine with an id gets the fallback.
  if (names) {
    auto it = names->find(*machine_id);
    if (it != names->end()) return it->second;
  }
  return std::string(fallback);
}

Json write_change_list(const ChangeList& list) {
  Json rows = Json::array();
  for (const auto& r : list.rows) rows.push_back(change_row_json(r));
  Json folded = Json::object();
  for (const auto& [table, n] : list.folded) folded[table] = n;
  Json out = Json::object();
  out["rows"] = std::move(rows);
  out["folded"] = std::move(folded);
  out["left_out"] = list.left_out;
  return out;
}

}  // namespace zelt::sync
