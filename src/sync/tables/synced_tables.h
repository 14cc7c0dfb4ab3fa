#pragma once
// The 21 tables that travel between computers record by record, and everything
// the engine needs to know about each. Fixed at compile time; nothing about a
// synced table is configured at run time.
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace zelt::sync {

struct SoftReference {
  std::string_view column;
  std::string_view table;
};

struct SyncedTable {
  std::string_view table;
  std::optional<std::string_view> timestamp_column;
  // Exactly one of the two space filters is set; both use ?1 for the space id.
  std::optional<std::string_view> knowledge_filter;
  std::optional<std::string_view> case_chat_filter;
  std::span<const std::string_view> key_columns;
  // The space condition written to be evaluated on one row named by the table.
  std::string_view row_filter;
  std::span<const std::string_view> local_only_columns;
  std::span<const std::string_view> natural_key_columns;
  std::string_view noun;
  std::span<const SoftReference> soft_references;
  bool upsert_on_key;
  bool chat_table;
  bool movable_by_share;
  bool keep_deleted;

  // The space filter, whichever slot holds it.
  std::string_view space_filter() const { return knowledge_filter ? *knowledge_filter : *case_chat_filter; }
  bool is_local_only(std::string_view column) const;
  bool is_key(std::string_view column) const;
};

// In stored order: the order of triggers, exports and imports.
std::span<const SyncedTable> synced_tables();
// The descriptor whose name equals `name` byte for byte; null for any other text.
const SyncedTable* find_synced_table(std::string_view name);

}  // namespace zelt::sync
