#pragma once
// Machine keys were once unique across the whole database; a machine key is
// unique per space only, so that the same machine can be shared into a team.
#include <optional>
#include <string>
#include <string_view>

#include "seed/migrations/migration_run.h"

namespace zelt::migrations {

// The definitions without their account-blind uniqueness; none when the stored
// definition has none.
std::optional<std::string> system_indexes_without_unique(std::string_view stored);
std::optional<std::string> knowledge_indexes_without_unique(std::string_view stored);

// Rebuilds both tables where their stored definition holds the old
// uniqueness, then runs the schema text again to bring back the indexes and
// triggers that went with the old tables.
void remove_account_blind_uniques(MigrationRun& run);

}  // namespace zelt::migrations
