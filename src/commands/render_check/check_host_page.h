#pragma once
// The host page of a check window: it frames the check page in a sandbox and
// turns the page's posted report into a navigation to the sentinel report host.
#include <filesystem>
#include <string_view>

namespace zelt::render_check {

inline constexpr std::string_view kCheckHostFileName = "check-host.html";

// The host page's exact bytes.
std::string_view check_host_template();

// Makes the file hold exactly the template. A file that already does is left
// alone (its modification time stays); otherwise the template replaces it
// through a new file renamed over it, so a window loading the page while
// another check writes it never reads a short page. Throws AppError Other
// "could not write the check host: {}".
void ensure_check_host(const std::filesystem::path& file);

}  // namespace zelt::render_check
