/*
 * Collects the rowids that SQLite's pre-update hook reports, in one set per watched table, until a
 * reader takes or clears them. The hook passes each change to record(), which ignores unwatched
 * tables. A set that grows too large is swapped for an overflow flag, which take() and clear()
 * reset.
 */
#include "core/db/row_changes.h"

#include <sqlite3.h>

#include <cstring>

// Declared by sqlite3.h only under SQLITE_ENABLE_PREUPDATE_HOOK, which Debian's
// library is built with.
extern "C" void* sqlite3_preupdate_hook(sqlite3* db,
                                        void (*callback)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64,
                                                         sqlite3_int64),
                                        void* context);

namespace zelt::db {

namespace {

void on_preupdate(void* context, sqlite3*, int op, const char* database, const char* table, sqlite3_int64 old_rowid,
                  sqlite3_int64 new_rowid) {
  static_cast<RowChanges*>(context)->record(database, table, old_rowid, new_rowid, op);
}

}  // namespace

// Adding a table can move the watched entries, so a pointer from find() must not be kept across
// this call.
void RowChanges::watch(std::string_view table) {
  if (!find(table)) watched_.push_back(Watched{std::string(table), {}, false});
}

RowChanges::Watched* RowChanges::find(std::string_view table) {
  for (auto& w : watched_)
    if (w.name == table) return &w;
  return nullptr;
}

const RowChanges::Watched* RowChanges::find(std::string_view table) const {
  for (const auto& w : watched_)
    if (w.name == table) return &w;
  return nullptr;
}

RowChanges::Taken RowChanges::take(std::string_view table, std::size_t at_most) {
  Taken taken;
  Watched* w = find(table);
  if (!w) return taken;
  taken.overflowed = w->overflowed;
  // Recording resumes once the flag is reset, so the caller must act on the overflow it was told
  // of.
  w->overflowed = false;
  auto it = w->rows.begin();
  // Rowids beyond at_most stay pending for the next call.
  while (it != w->rows.end() && taken.rowids.size() < at_most) {
    taken.rowids.push_back(*it);
    it = w->rows.erase(it);
  }
  return taken;
}

bool RowChanges::pending(std::string_view table) const {
  const Watched* w = find(table);
  return w && (w->overflowed || !w->rows.empty());
}

void RowChanges::clear(std::string_view table) {
  if (Watched* w = find(table)) {
    w->rows.clear();
    w->overflowed = false;
  }
}

void RowChanges::record(const char* database, const char* table, std::int64_t old_rowid, std::int64_t new_rowid,
                        int op) {
  // Skips attached and temporary databases, whose tables may share a watched name.
  if (watched_.empty() || std::strcmp(database, "main") != 0) return;
  for (auto& w : watched_) {
    if (w.name != table) continue;
    if (w.overflowed) return;
    // An insert names only its new rowid, a delete only its old one.
    w.rows.insert(op == SQLITE_INSERT ? new_rowid : old_rowid);
    // An update that moves row 5 to 9 records both, so a reader sees that 5 is gone.
    if (op == SQLITE_UPDATE && new_rowid != old_rowid) w.rows.insert(new_rowid);
    // Repeated writes to one row count once; the 262,145th distinct rowid causes the overflow.
    if (w.rows.size() > kMaxPending) {
      w.rows.clear();
      w.overflowed = true;
    }
    return;
  }
}

// SQLite keeps the address of `changes`, and a connection holds only one such hook, so another
// install would replace this one.
void record_row_changes(sqlite3* db, RowChanges& changes) { sqlite3_preupdate_hook(db, &on_preupdate, &changes); }

}  // namespace zelt::db
