#pragma once
// Closing a conflict: accepting what the database holds ("keep"), or writing
// the losing side back ("restore"). A closed conflict stays in the table with
// its decision time. The caller holds the database guard.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

enum class ConflictAction { Keep, Restore };

// Exactly "keep" or "restore"; none for any other text.
std::optional<ConflictAction> conflict_action_from_text(std::string_view text);

struct ConflictSpace {
  std::optional<std::string> space_id;  // none for a conflict from before spaces existed
};

// The conflict's space; none when there is no such conflict or the read fails.
std::optional<ConflictSpace> find_conflict_space(db::Connection& conn, std::string_view id);

// Stores `now` as the conflict's decision time. AppError Database.
void close_conflict(db::Connection& conn, std::string_view id, std::string_view now);

// Decides the conflict. "restore" writes the losing version: the whole row, or,
// when the merge named the disputed fields, only those fields over today's row;
// the timestamp column takes `now`, so the next sync sends the record as a
// change made here. When the losing version is the incoming one, this
// computer's own columns (its users, its file locations) keep today's values;
// for a row that is not here any more, a reference to a person this computer
// does not know becomes the user standing for `user_space`.
// AppError NotFound "Conflict not found", Other "Unknown table", Json for a
// losing version that is not an object, NotFound "This item was deleted after
// the conflict; there is nothing to restore." (the conflict is closed first),
// Database.
void decide_conflict(db::Connection& conn, std::string_view id, ConflictAction action,
                     const std::filesystem::path& data_dir, std::string_view user_space, std::string_view now);

}  // namespace zelt::sync
