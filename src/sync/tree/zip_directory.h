#pragma once
// The table of contents of a zip archive read straight from its bytes: the
// entry names exactly as stored (a NUL inside a name included, which archive
// readers cut short), so that they can be judged before anything is unpacked.
#include <cstdint>
#include <string>
#include <vector>

namespace zelt::sync {

// The names of the central directory in their order, ZIP64 archives included.
// At most `max_entries` are read: more gives AppError Io "The bundle holds more
// than {} entries."; an archive whose directory cannot be found or read gives
// AppError Io "The bundle is not a readable zip archive.".
std::vector<std::string> read_zip_entry_names(int fd, std::uint64_t max_entries);

}  // namespace zelt::sync
