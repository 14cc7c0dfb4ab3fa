/*
 * Takes old uniqueness rules out of two tables by editing their stored CREATE text and rebuilding
 * them from the result. The two text functions touch no database and give nothing when the rule is
 * absent, which is what makes a second run do nothing. The migration step calls them under one
 * hold of the connection and reruns the schema text if a table was rebuilt.
 */
#include "seed/migrations/account_blind_unique.h"

#include <fmt/format.h>

#include <vector>

#include "core/utf8_text.h"
#include "seed/embedded_sql.h"
#include "seed/migrations/table_rebuild.h"

namespace zelt::migrations {

namespace {

constexpr std::string_view kUniqueKeyColumn = "equipment_key TEXT NOT NULL UNIQUE";
constexpr std::string_view kKeyColumn = "equipment_key TEXT NOT NULL";
constexpr std::string_view kUniquePair = "UNIQUE(equipment_key, index_key)";

}  // namespace

std::optional<std::string> system_indexes_without_unique(std::string_view stored) {
  if (stored.find(kUniqueKeyColumn) == std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t from = 0;
  // Copies the text between matches and puts the shorter column in place of each match:
  // `(equipment_key TEXT NOT NULL UNIQUE, x TEXT)` becomes `(equipment_key TEXT NOT NULL, x
  // TEXT)`. The match is exact, so other spacing or letter case counts as absent.
  for (auto at = stored.find(kUniqueKeyColumn); at != std::string_view::npos;
       at = stored.find(kUniqueKeyColumn, from)) {
    out.append(stored.substr(from, at - from));
    out.append(kKeyColumn);
    from = at + kUniqueKeyColumn.size();
  }
  out.append(stored.substr(from));
  return out;
}

std::optional<std::string> knowledge_indexes_without_unique(std::string_view stored) {
  const auto at = stored.find(kUniquePair);
  if (at == std::string_view::npos) return std::nullopt;
  auto before = trim_end_white_space(stored.substr(0, at));
  // The comma before the constraint goes too, or the definition would end in `,)` and not parse:
  // `(a TEXT, UNIQUE(equipment_key, index_key))` becomes `(a TEXT)`.
  if (before.ends_with(',')) before.remove_suffix(1);
  return fmt::format("{}{}", before, stored.substr(at + kUniquePair.size()));
}

void remove_account_blind_uniques(MigrationRun& run) {
  std::vector<std::string> rebuilt;
  run.held(
      "Migration account-blind UNIQUE FAILED, sharing a machine into a team may be refused: {}",
      [&](db::Connection& conn) {
        // The tables are judged separately, so a database where one is already rebuilt has just
        // the other done.
        if (auto stored = stored_create_sql(conn, "system_indexes")) {
          if (auto definition = system_indexes_without_unique(*stored)) {
            rebuild_table_from_schema(conn, "system_indexes", *definition);
            rebuilt.emplace_back("system_indexes");
          }
        }
        if (auto stored = stored_create_sql(conn, "knowledge_indexes")) {
          if (auto definition = knowledge_indexes_without_unique(*stored)) {
            rebuild_table_from_schema(conn, "knowledge_indexes", *definition);
            rebuilt.emplace_back("knowledge_indexes");
          }
        }
        if (rebuilt.empty()) return;
        // On the held connection: the batch helper would take the guard again.
        conn.exec_batch(embedded::sql_schema());
        run.info(fmt::format("Migration: rebuilt {} without an account-blind UNIQUE", fmt::join(rebuilt, ", ")));
      },
      LogLevel::Error);
}

}  // namespace zelt::migrations
