#pragma once
// Writing workspace files: the text write that keeps the replaced text as a
// version first, and the byte write. Both go through a hidden temporary file
// beside the file and a rename, so a crash never leaves half a file; a link
// (which the path rule let through only when it stays in the workspace) is
// written through to the file it names.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::workspace {

// Writes the text at `path`, making its folder. When the file held other
// UTF-8 text and the path lies in a space folder ("<space>/<rest>"), that
// text is handed to the version history first with `reason`; the history's
// answer, a failure included, changes nothing here. Writes of one file take
// turns from the read of the old text to the end of the write. Throws Io.
void write_workspace_text(Core& core, std::string_view path, std::string_view content, std::string_view reason);

// Writes the bytes at `path`, making its folder; no version. Throws Io.
void write_workspace_bytes(const Core& core, std::string_view path, std::string_view bytes);

}  // namespace zelt::workspace
