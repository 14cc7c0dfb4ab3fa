#pragma once
// Where a secret could leak to on disk, read back as text for the tests that
// check it is nowhere but in the keychain.
#include <filesystem>
#include <string>

namespace zelt::testing {

// Every regular file under the folder, its bytes one after the other.
std::string all_bytes_under(const std::filesystem::path& root);

// Every entry of a zip archive, its name and its content one after the other.
std::string archive_text(const std::filesystem::path& zip_path);

}  // namespace zelt::testing
