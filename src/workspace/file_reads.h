#pragma once
// Reading a workspace file whole, as text for the editor and as bytes for
// pictures and documents.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::workspace {

// {content, size, modified_at}. A missing file throws NotFound "File not
// found: {path}"; one that cannot be read as UTF-8 text throws Other "Failed
// to read file: {}" with the system's text ("stream did not contain valid
// UTF-8" for bytes that are not UTF-8); nothing is decoded lossily.
Json read_workspace_text(const Core& core, std::string_view path);

struct WorkspaceFileBytes {
  std::string data;
  std::string_view mime_type;  // by the lower-cased extension
};

// A missing file throws as above; with `max_bytes`, a larger file throws Other
// "too large: {} MB, at most {} MB" (its size in MB rounded up, the limit
// rounded down).
WorkspaceFileBytes read_workspace_bytes(const Core& core, std::string_view path,
                                        std::optional<std::uint64_t> max_bytes);

}  // namespace zelt::workspace
