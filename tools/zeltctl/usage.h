#pragma once
// zeltctl's own texts: the synopsis a usage error ends with, and the whole
// usage that --help prints.
#include <string_view>

namespace zelt::ctl {

std::string_view usage_synopsis();
std::string_view usage_text();

}  // namespace zelt::ctl
