#pragma once
// Whether a team space's name file may rename the space. Whoever can write the
// tree can write name.json, and the name it holds is shown to everyone in the
// space: in the switcher, in menus, in sentences. So a name is taken only when
// it is a plain name (no link, no control or invisible characters, not absurdly
// long) and its stamp does not lie far ahead of this computer's clock.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {

// The longest name a name file may hold, in code points, before it is refused
// rather than cut to kSpaceNameMaxCharacters.
inline constexpr std::size_t kSpaceNameRefusedCharacters = 200;

// The warning for a name file this computer does not take, or none when its
// name (trimmed of white space, not empty) may be taken.
std::optional<std::string> name_file_refusal(const NameFile& file, SystemTime now);

}  // namespace zelt::sync
