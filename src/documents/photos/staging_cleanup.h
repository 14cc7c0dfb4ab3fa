#pragma once
// Removing a photo staging folder once its document is done. Only folders
// with a "photo-staging" component below the data directory go: a data
// directory whose own path holds such a name does not make every folder in
// it removable.
#include <string_view>

#include "core/core.h"

namespace zelt::documents {

inline constexpr std::string_view kPhotoStagingName = "photo-staging";

// Guards the path (app_data_guard.h), refuses with Other "Refusing to delete
// outside photo-staging", does nothing when nothing is there, and otherwise
// removes the folder with all it holds; a link at the path is removed itself,
// never followed. A plain file there, or a failed removal, is Io.
void remove_staging_folder(const Core& core, std::string_view staging_dir);

}  // namespace zelt::documents
