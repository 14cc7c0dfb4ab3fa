#pragma once
// The update feed: a static JSON release description ("latest.json").
//
//   {
//     "version": "0.3.5",
//     "notes": "What changed",                      (optional)
//     "pub_date": "2026-03-01T09:05:07.5Z",         (optional, RFC 3339)
//     "platforms": {
//       "linux-x86_64": {
//         "url": "https://…/zelt-0.3.5-linux-x86_64.tar.gz",
//         "signature": "<Base64 of the package's minisign signature file>"
//       }
//     }
//   }
#include <optional>
#include <string>
#include <string_view>

#include "platform/updater/release.h"

namespace zelt::platform {

// The release the feed offers for `target` when it is newer than
// `current_version`; none when it is not. Throws AppError (Other) with a
// sentence naming what is wrong with the feed.
std::optional<Release> read_release_feed(std::string_view feed_text, std::string_view current_version,
                                         std::string_view target);

// An RFC 3339 time ("2026-03-01T09:05:07.5+02:00") written as
// "2026-03-01 9:05:07.5 +02:00:00": hour without leading zero, 1 to 9 fraction
// digits, the offset with seconds. None when the text is not RFC 3339.
std::optional<std::string> format_release_date(std::string_view rfc3339);

// The feed's key for this computer's packages: "linux-<architecture>".
std::string release_target();

// Whether a feed or package address may be fetched: https, or any scheme
// towards this computer.
bool is_allowed_update_address(std::string_view url);

}  // namespace zelt::platform
