#pragma once
// A slide deck read one unit per slide, in the order of the numbers in the
// slide parts' names, each with its speaker notes and its pictures.
#include <filesystem>

#include "documents/units/doc_units.h"

namespace zelt::documents {

// Throws AppError Io when the file or a part cannot be read, and Other
// "Failed to open PPTX as zip: {}", "Missing {}: {}" and "XML parse error in
// {}: {}". Picture references are best effort and never fail the read.
DocUnits read_pptx_units(const std::filesystem::path& file);

}  // namespace zelt::documents
