#pragma once
// A space's own sync bookkeeping of deletions and seen records: which tombstones
// are the space's (those written by the delete triggers carry no space id, so
// they are attributed through the seen marks and the case-link keys) and how a
// table's marks of one space are cleared. The caller holds the database guard.
#include <optional>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// Deletes the space's sync_tombstones rows, of one table when `table` is given.
// A tombstone without a space id belongs to a team space when the space's
// sync_seen has the same record, or, for a case link, when its key begins with
// "<case id>|" of a case of the space (present or seen); to any other space when
// no team space can claim it that way. AppError Database.
void delete_space_tombstones(db::Connection& conn, std::string_view space_id,
                             std::optional<std::string_view> table = std::nullopt);

// The space's tombstones and sync_seen rows of one table. AppError Database.
void clear_table_sync_marks(db::Connection& conn, std::string_view space_id, std::string_view table);

}  // namespace zelt::sync
