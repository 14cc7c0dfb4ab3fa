#pragma once
// Small text helpers shared by every subsystem.
#include <string>
#include <string_view>

namespace zelt {

// Without leading and trailing ASCII white space (blank, tab, line breaks, form feed, vertical tab).
std::string_view trim(std::string_view text);
// Without trailing ASCII white space.
std::string_view trim_end(std::string_view text);

}  // namespace zelt
