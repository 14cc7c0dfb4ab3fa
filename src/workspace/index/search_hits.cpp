/*
 * Turns fused entries into the JSON hits of a page. The chunk rows are read first, in one query,
 * and each entry is then looked up by id, so the order in which the database returns rows does not
 * matter.
 */
#include "workspace/index/search_hits.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/merge/row_upsert.h"

namespace zelt::workspace {

std::unordered_map<std::string, ChunkRow> read_page_chunks(db::Connection& conn, const std::vector<std::string>& ids) {
  std::vector<db::Value> params(ids.begin(), ids.end());
  std::unordered_map<std::string, ChunkRow> rows;
  conn.for_each(fmt::format("SELECT id, path, heading, text FROM workspace_chunks WHERE id IN ({})",
                            sync::sql_placeholders(ids.size())),
                params, [&](db::Statement& row) {
                  rows.insert_or_assign(row.text(0), ChunkRow{row.text(1), row.text(2), row.text(3)});
                });
  return rows;
}

std::optional<Json> build_search_hit(const FusedEntry& entry, const std::unordered_map<std::string, ChunkRow>& rows,
                                     const std::unordered_map<std::string, std::string>& snippets) {
  const auto row = rows.find(entry.id);
  if (row == rows.end()) return std::nullopt;
  const ChunkRow& chunk = row->second;
  const auto snippet = snippets.find(entry.id);
  // A snippet wins where there is one; otherwise the start of the chunk's text serves, counted in
  // code points so that no character is split.
  const std::string excerpt =
      snippet != snippets.end() ? snippet->second : std::string(first_code_points(chunk.text, kExcerptCodePoints));
  const std::string label = chunk.heading.empty() ? "this note" : fmt::format("\"{}\"", chunk.heading);
  std::string reason;
  // Fusion sets at least one of the two flags on each entry, so the last branch means found by
  // meaning only.
  if (entry.by_words && entry.by_meaning)
    reason = fmt::format("its words and its meaning match, in {}", label);
  else if (entry.by_words)
    reason = fmt::format("its words match, in {}", label);
  else
    reason = fmt::format("similar in meaning, in {}", label);
  return Json{{"path", chunk.path},
              {"heading", chunk.heading},
              {"excerpt", excerpt},
              {"reason", reason},
              {"score", entry.score}};
}

}  // namespace zelt::workspace
