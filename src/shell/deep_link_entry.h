#pragma once
// The desktop entry through which the system lists the application and hands
// "zelt:" links to it: <identifier>.desktop in the user's applications folder,
// with the icon of that name, made the handler of x-scheme-handler/zelt.
#include <filesystem>
#include <optional>
#include <string>

namespace zelt::shell {

// The program as the entry's Exec key names it, by the quoting rules of
// freedesktop desktop entry files: bare when its path holds no character that needs
// quotes (the form every launcher reads, xdg-open's own included), else in
// double quotes with ", `, $ and \ escaped; % doubled either way; then every
// backslash doubled by the key file format's string escape. None for a path
// no entry can hold: one with control characters or a percent sign, or that
// is not UTF-8.
std::optional<std::string> exec_program_text(const std::filesystem::path& program);

// The entry's text for starting `program`; none when its path cannot be written.
std::optional<std::string> deep_link_entry_text(const std::filesystem::path& program, const std::string& product_name,
                                                const std::string& icon_name);

// Writes the entry for `program` when it is missing or says something else,
// and makes it the handler of the scheme. Failures change nothing else; false
// when the entry could not be written (or cannot name the program).
bool register_deep_link_entry(const std::string& identifier, const std::string& product_name,
                              const std::filesystem::path& program);

}  // namespace zelt::shell
