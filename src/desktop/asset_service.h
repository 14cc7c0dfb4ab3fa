#pragma once
// How the page's requests under the application's origin are answered from the
// embedded table: the path, path + ".html", path + "/index.html", else the
// single page itself, so that every client-side route loads it.
#include <optional>
#include <string>
#include <string_view>

#include "core/log.h"
#include "desktop/asset_table.h"

namespace zelt::desktop {

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string content_type;
  std::optional<std::string> csp;  // the "Content-Security-Policy" header of a page
};

// None only when the table has no "/index.html" either. `request_path` is the
// address's path ("/", "/assets/x.js"), percent-encoded as sent.
std::optional<ServedAsset> serve_app_asset(const AssetTable& table, const std::string& policy,
                                           std::string_view request_path, Logger& log);

// The Content-Type header for a file name.
std::string content_type_for(std::string_view name);

// Percent-decoding of an address part ("%2F" → "/"); malformed escapes stay as they are.
std::string percent_decode(std::string_view text);

}  // namespace zelt::desktop
