#pragma once
// Finishing a leave on this computer: the space's data goes unless another
// account here still uses the space, in which case only the leaver's chats
// move to the leaver's personal space. The caller holds the sync lock and not
// the database guard.
#include <filesystem>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::team {

// True when another account of this computer is still an active member (the
// data stayed). AppError of the database part, before any file is touched.
bool remove_left_space_data(Core& core, const std::filesystem::path& data_dir, std::string_view space_id,
                            std::string_view person_id);

}  // namespace zelt::team
