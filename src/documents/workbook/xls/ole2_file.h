#pragma once
// The streams of an OLE2 compound file, the container of older Excel
// workbooks, read through libgsf. Only this file's source sees libgsf and
// GLib, so the rest of the core is built without their headers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::documents {

// What one stream may hold: a workbook's records are read whole.
inline constexpr std::uint64_t kOle2StreamCap = std::uint64_t{256} << 20;

// The stream with this name at the top of the compound file, whole; none
// when the file has no such stream. Throws WorkbookError when the file cannot
// be opened, is no compound file, or the stream cannot be read or passes the
// cap.
std::optional<std::string> read_ole2_stream(const std::filesystem::path& file, std::string_view name);

}  // namespace zelt::documents
