#pragma once
// Log targets of the set-up and its modules.
#include <string_view>

namespace zelt::log_target {

inline constexpr std::string_view kSetup = "zelt_desktop_lib";
inline constexpr std::string_view kDb = "zelt_desktop_lib::db";
// Schema, seed, repairs, full-text indexes, migrations, janitor.
inline constexpr std::string_view kSeed = "zelt_desktop_lib::seed";

}  // namespace zelt::log_target
