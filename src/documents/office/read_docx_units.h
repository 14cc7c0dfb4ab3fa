#pragma once
// A word-processing file read as one unit with its text and pictures; the
// text alone also serves the plain-text extraction.
#include <filesystem>
#include <string>
#include <vector>

#include "documents/extracted_text.h"
#include "documents/units/doc_units.h"

namespace zelt::documents {

// The text of "word/document.xml" as word_text.h reads it (words whole, a
// line per paragraph and per table row), followed by its notes, headers and
// footers under their marks (word_margin_text.h), `pages` 1, `format` "docx".
// Throws AppError Io when the file cannot be opened, and
// Other "Failed to open DOCX as zip: {}", "Failed to find word/document.xml in
// DOCX: {}" and "Failed to read document.xml: {}".
ExtractedText extract_docx_text(const std::filesystem::path& file);

// The part names of the document's pictures, in order, without repeats.
// Throws AppError Io and Other "Failed to open DOCX as zip: {}".
std::vector<std::string> list_docx_media(const std::filesystem::path& file);

// One "Document" unit; its pictures are best effort.
DocUnits read_docx_units(const std::filesystem::path& file);

}  // namespace zelt::documents
