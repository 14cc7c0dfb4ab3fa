#pragma once
// Reading a workspace file as text where a missing text is no failure: the old
// text before a write, and the files the line search reads.
#include <filesystem>
#include <optional>
#include <string>

namespace zelt::workspace {

// The file's whole text when it is a regular file (opened without following a
// link at its own name, and without waiting on a pipe put in its place) that
// holds valid UTF-8; none otherwise.
std::optional<std::string> read_regular_text_file(const std::filesystem::path& file);

}  // namespace zelt::workspace
