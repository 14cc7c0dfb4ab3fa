#pragma once
// The desktop entry through which the system lists the application and hands
// "zelt:" links to it: <identifier>.desktop in the user's applications folder,
// with the icon of that name, made the handler of x-scheme-handler/zelt.
#include <filesystem>
#include <string>

namespace zelt::shell {

// The entry's text for starting `program`.
std::string deep_link_entry_text(const std::filesystem::path& program, const std::string& product_name,
                                 const std::string& icon_name);

// Writes the entry for `program` when it is missing or says something else,
// and makes it the handler of the scheme. Failures change nothing else; false
// when the entry could not be written.
bool register_deep_link_entry(const std::string& identifier, const std::string& product_name,
                              const std::filesystem::path& program);

}  // namespace zelt::shell
