#pragma once
// A new file written by the page into a folder of the application-data
// directory ("documents" unless it names another).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

inline constexpr std::string_view kDefaultSaveFolder = "documents";

// Writes `bytes` as `filename` in the folder `subdir` (missing: "documents";
// empty: the data directory itself; "a/b" nests), creating the folder first,
// and answers the path written, built from `data_dir` as given. The folder is
// refused before anything is made when its name holds ".." or starts with a
// separator, or when it would lie outside the data directory; the filename is
// refused after the folder exists. Throws AppError Other or Io.
std::filesystem::path save_app_data_file(const std::filesystem::path& data_dir, const std::optional<std::string>& subdir,
                                         const std::string& filename, std::string_view bytes);

}  // namespace zelt::documents
