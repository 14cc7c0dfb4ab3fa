/*
 * Compares the tables of the schema text with the columns the database reports and adds the
 * missing ones through ALTER TABLE. Results gather in one DriftRepair, whose "table.column"
 * strings drive the log lines, the audit record and the data fixes that new columns call for. The
 * comparison runs under the guard taken by repair_schema_drift, which is released before the audit
 * and the follow-ups each take their own.
 */
#include "seed/schema_drift.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "core/error.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/utf8_text.h"
#include "seed/log_targets.h"
#include "seed/schema_text.h"
#include "seed/sql_batch.h"

namespace zelt {

namespace {

using log_target::kSeed;

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool has_column(const std::vector<std::string>& columns, std::string_view name) {
  const std::string wanted = ascii_lower(name);
  return std::any_of(columns.begin(), columns.end(), [&](const std::string& c) { return ascii_lower(c) == wanted; });
}

// Sorts the column into `added` or `unrepaired`. The checks run on an upper-cased copy, while the
// ALTER TABLE uses the definition as written.
void add_column(db::Connection& conn, const std::string& table, const SchemaColumn& column, DriftRepair& out) {
  const std::string definition = ascii_upper(column.definition);
  // SQLite refuses ADD COLUMN for these. The space before UNIQUE keeps a column merely named
  // unique_id from matching, since a definition starts with its name.
  if (definition.find("PRIMARY KEY") != std::string::npos || definition.find(" UNIQUE") != std::string::npos) {
    out.unrepaired.push_back(fmt::format("{}.{}: key or unique columns cannot be added in place", table, column.name));
    return;
  }
  // Existing rows would have no value to take: "n INTEGER NOT NULL" is reported, "n INTEGER NOT
  // NULL DEFAULT 0" goes on to the ALTER TABLE.
  if (definition.find("NOT NULL") != std::string::npos && definition.find("DEFAULT") == std::string::npos) {
    out.unrepaired.push_back(
        fmt::format("{}.{}: NOT NULL without a DEFAULT cannot be added in place", table, column.name));
    return;
  }
  try {
    // Table name and definition come from the compiled schema text.
    conn.exec_batch(fmt::format("ALTER TABLE {} ADD COLUMN {}", table, column.definition));
    out.added.push_back(fmt::format("{}.{}", table, column.name));
  } catch (const AppError& e) {
    // The column is there already, so it belongs in neither list.
    if (e.message().find("duplicate column") != std::string::npos) return;
    out.unrepaired.push_back(fmt::format("{}.{}: {}", table, column.name, e.message()));
  }
}

void record_audit(Core& core, const DriftRepair& repair) {
  Json diff = {{"added", repair.added}, {"unrepaired", repair.unrepaired}};
  try {
    db::DatabaseGuard guard(core.database());
    guard.conn().run(
        "INSERT INTO audit_log (id, entity_type, entity_id, action, diff) VALUES (?1, 'schema', 'schema.sql', "
        "'repair', ?2)",
        {new_uuid(), dump_compact(diff)});
  } catch (const AppError&) {
    // The record is a courtesy; the repair itself has been logged.
  }
}

bool added_any(const DriftRepair& repair, std::string_view prefix) {
  // rfind with position 0 tests only the start of the string. The dot in "kb_nodes." keeps out
  // tables whose names merely begin with kb_nodes.
  return std::any_of(repair.added.begin(), repair.added.end(),
                     [&](const std::string& a) { return a.rfind(prefix, 0) == 0; });
}

void run_follow_ups(Core& core, const DriftRepair& repair) {
  const bool carried = std::find(repair.added.begin(), repair.added.end(), "sync_tombstones.carried") !=
                       repair.added.end();
  const bool node_column = added_any(repair, "kb_nodes.");
  if (!carried && !node_column) return;
  try {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    if (carried) {
      // Deletions recorded before the column existed were carried by an earlier sync.
      try {
        auto n = conn.run("UPDATE sync_tombstones SET carried = 1");
        core.log().info(kSeed, "schema repair: {} earlier deletion(s) marked as carried", n);
      } catch (const AppError& e) {
        core.log().warn(kSeed, "schema repair follow-up failed: {}", e.message());
      }
    }
    if (node_column) {
      try {
        // Touches only documents that claim ranges but have no node row. Those already at '[]' are
        // skipped, so n counts real resets.
        auto n = conn.run(
            "UPDATE kb_documents SET deep_read_ranges = '[]', extraction_state = 'none' WHERE deep_read_ranges != "
            "'[]' AND NOT EXISTS (SELECT 1 FROM kb_nodes n WHERE n.document_id = kb_documents.id)");
        if (n > 0)
          core.log().warn(kSeed, "schema repair: reset deep-read ranges on {} document(s) that hold no nodes", n);
      } catch (const AppError& e) {
        core.log().warn(kSeed, "schema repair: range reset failed: {}", e.message());
      }
    }
  } catch (const AppError& e) {
    core.log().warn(kSeed, "schema repair follow-up failed: {}", e.message());
  }
}

}  // namespace

DriftRepair repair_missing_columns(db::Connection& conn, std::string_view schema_text) {
  DriftRepair out;
  for (const auto& table : parse_schema_tables(schema_text)) {
    auto columns = table_columns(conn, table.name);
    // No columns means no table. It is reported once here instead of failing once per column.
    if (columns.empty()) {
      out.unrepaired.push_back(fmt::format("{} (table missing)", table.name));
      continue;
    }
    for (const auto& column : table.columns)
      if (!has_column(columns, column.name)) add_column(conn, table.name, column, out);
  }
  return out;
}

void repair_schema_drift(Core& core, std::string_view schema_text) {
  DriftRepair repair;
  try {
    db::DatabaseGuard guard(core.database());
    repair = repair_missing_columns(guard.conn(), schema_text);
  } catch (const AppError& e) {
    core.log().error(kSeed, "schema drift repair failed: {}", e.display());
    return;
  }
  for (const auto& a : repair.added) core.log().warn(kSeed, "schema repair: {}", a);
  for (const auto& u : repair.unrepaired) core.log().error(kSeed, "schema drift NOT repaired: {}", u);
  // A start that finds no drift writes no audit row.
  if (!repair.added.empty() || !repair.unrepaired.empty()) record_audit(core, repair);
  run_follow_ups(core, repair);
}

}  // namespace zelt
