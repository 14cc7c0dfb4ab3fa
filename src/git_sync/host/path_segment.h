#pragma once
// One piece of a request path made from a name the host or the user gave: a
// project path, a login. Its slashes and spaces can then never change which
// resource a request names.
#include <string>
#include <string_view>

namespace zelt::git_sync {

// ASCII letters, digits and "-._~" kept; every other byte (each byte of a
// non-ASCII character, "/", a space) as "%XX" in upper-case hexadecimal.
std::string encode_path_segment(std::string_view text);

}  // namespace zelt::git_sync
