#pragma once
// The pages of a PDF as units through the object model, when PDFium cannot be
// bound: the texts of the pages, without page pictures.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "documents/units/doc_units.h"

namespace zelt::documents {

// Throws AppError Other "Failed to load PDF: {}".
DocUnits read_object_model_units(const std::filesystem::path& file, std::optional<std::uint32_t> unit_start,
                                 std::optional<std::uint32_t> unit_end);

}  // namespace zelt::documents
