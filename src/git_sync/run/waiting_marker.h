#pragma once
// The `waiting` marker: what the last import held back (chat records waiting
// for their case or space). While any of them may now be servable, the next
// run imports even when nothing new came in.
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::git_sync {

// "[" then each text as a JSON string, separated by "," without a blank, then "]".
std::string write_json_string_list(const std::vector<std::string>& items);

// Whether the marker's text asks for an import: true when it is not a JSON
// array of texts, when an entry is not "case:{id}" or "space:{id}", or when a
// named case (or its deletion) or space is here now; false when none is.
// Throws the database error.
bool check_waiting_marker(db::Connection& conn, std::string_view text);

}  // namespace zelt::git_sync
