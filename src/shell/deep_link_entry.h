#pragma once
// The desktop entry through which the system hands "zelt:" links to this
// program: <identifier>.desktop in the user's applications folder, made the
// handler of x-scheme-handler/zelt.
#include <string>

namespace zelt::shell {

// Writes the entry when it is missing or names another program; failures are
// logged by the caller and change nothing else.
void register_deep_link_entry(const std::string& identifier, const std::string& product_name);

}  // namespace zelt::shell
