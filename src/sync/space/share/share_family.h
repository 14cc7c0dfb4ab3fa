#pragma once
// The machines that move together when one machine of the personal space is
// shared: its family, from the root of its parent chain down through every
// child machine. The share's preview and the share itself both start from it.
// The caller holds the database guard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::sync {

struct ShareFamily {
  std::vector<std::string> keys;          // equipment keys: the root first, then level by level
  std::vector<std::string> names;         // the display name of each key, same order
  std::optional<std::string> root_name;   // the root's name when the family has more than one machine
  bool family_itself = false;             // more than one machine, and the asked one is the root

  bool single() const { return keys.size() == 1; }
};

// A machine's name as the person sees it: the first non-blank display_name of
// a registry row with the key in the user's own space (preferred) or in a team
// space where the user is an active member (the lowest space id). The key
// itself when there is none, or when the database cannot be asked.
std::string equipment_display_name(db::Connection& conn, std::string_view user_id, std::string_view key);

struct MachineParent {
  std::optional<std::string> parent_key;  // none: the column is NULL
};
// The registry row's parent_key in the space; none when the space has no row
// with the key. AppError Database.
std::optional<MachineParent> machine_parent_key(db::Connection& conn, std::string_view space_id,
                                                std::string_view key);

// The family of the key in the own space: up through trimmed, non-blank
// parents (each key once; the root may be a parent key without a row), then
// down from the root level by level in display_name, equipment_key order; the
// asked key is added last when the walk down does not reach it. AppError Other
// "Only a machine of your personal space can be shared." and "This machine is
// not in your personal space."; AppError Database.
ShareFamily resolve_share_family(db::Connection& conn, std::string_view own_space_id, std::string_view key);

// "the {} family", or "the {}" when the name already ends with "family".
std::string family_phrase(std::string_view name);

}  // namespace zelt::sync
