#pragma once
// SQL texts compiled into the program from resources/sql/.
#include <string_view>

namespace zelt::embedded {

// The schema: tables, indexes and tombstone triggers, all of the IF NOT EXISTS kind.
std::string_view sql_schema();
// The first-run seed data.
std::string_view sql_seed();

}  // namespace zelt::embedded
