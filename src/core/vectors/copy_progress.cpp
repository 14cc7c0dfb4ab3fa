/*
 * Decides when a copy of table rows must be read again and where its sweep goes on. begin notes
 * the connection's serial and versions, stale compares them with the present ones, and advance
 * moves the rowid or ends the sweep.
 */
#include "core/vectors/copy_progress.h"

#include <limits>

namespace zelt {

namespace {

std::int64_t schema_version(db::Connection& conn) { return conn.query_int("PRAGMA schema_version").value_or(0); }

}  // namespace

bool CopyProgress::stale(db::Connection& conn, std::span<const std::string_view> tables, bool outside_commits) {
  for (const auto table : tables) conn.row_changes().watch(table);
  return !started_ || conn.serial() != serial_ || schema_version(conn) != schema_version_ ||
         (outside_commits && conn.data_version() != data_version_);
}

void CopyProgress::begin(db::Connection& conn, std::span<const std::string_view> tables) {
  for (const auto table : tables) conn.row_changes().clear(table);
  serial_ = conn.serial();
  data_version_ = conn.data_version();
  schema_version_ = schema_version(conn);
  started_ = true;
  sweeping_ = true;
  ++sweep_;
  // Rowids may be negative, so the sweep starts at the lowest value, not at 0 or 1.
  next_rowid_ = std::numeric_limits<std::int64_t>::min();
}

void CopyProgress::advance(std::optional<std::int64_t> last, std::size_t got, std::size_t asked) {
  // A short slice means the rows ran out; after the largest rowid, adding 1 would overflow.
  if (!last || got < asked || *last == std::numeric_limits<std::int64_t>::max())
    sweeping_ = false;
  else
    next_rowid_ = *last + 1;
}

bool CopyProgress::pending(db::Connection& conn, std::span<const std::string_view> tables) {
  for (const auto table : tables)
    if (conn.row_changes().pending(table)) return true;
  return false;
}

bool CopyProgress::current(db::Connection& conn, std::span<const std::string_view> tables) {
  return !stale(conn, tables, false) && !sweeping_ && !pending(conn, tables);
}

}  // namespace zelt
