/*
 * Builds the single unit of a Word file in two passes: the text first, whose failures reach the
 * caller, then the picture names, where an AppError costs only the pictures. Each pass opens the
 * file anew through the same helper. Within the text pass the main part comes before the margins,
 * because it yields the header and footer ids they are read by.
 */
#include "documents/office/read_docx_units.h"

#include <optional>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/office/distinct_names.h"
#include "documents/office/image_relationships.h"
#include "documents/office/word_margin_text.h"
#include "documents/office/word_text.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

constexpr const char* kDocumentPart = "word/document.xml";

// Fills the caller's optional, so that the archive is built in place and outlives the try block.
// Only ZipArchiveError is reworded; other exceptions pass through as they are.
void open_docx(std::optional<DocumentZip>& zip, const std::filesystem::path& file) {
  try {
    zip.emplace(file);
  } catch (const ZipArchiveError& e) {
    throw AppError::other(fmt::format("Failed to open DOCX as zip: {}", e.what()));
  }
}

}  // namespace

ExtractedText extract_docx_text(const std::filesystem::path& file) {
  std::optional<DocumentZip> zip;
  open_docx(zip, file);
  PartWordText part = read_part_word_text(*zip, kDocumentPart);
  if (part.read.status == ZipEntryRead::Status::Missing)
    throw AppError::other(fmt::format("Failed to find word/document.xml in DOCX: {}", part.read.error));
  if (!part.read.ok()) throw AppError::other(fmt::format("Failed to read document.xml: {}", part.read.error));
  std::string text = std::move(part.text);
  const std::string margins = word_margin_text(*zip, part.header_ids, part.footer_ids);
  if (!margins.empty()) {
    // The margins start on a line of their own: "Body" gets a line break first, while an empty
    // text or one already ending in a break gets none.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += margins;
  }
  return ExtractedText{std::move(text), 1, "docx", {}};
}

std::vector<std::string> list_docx_media(const std::filesystem::path& file) {
  std::optional<DocumentZip> zip;
  open_docx(zip, file);
  DistinctNames names;
  for (const auto& relationship : read_image_relationships(*zip, "word/_rels/document.xml.rels", "word"))
    names.add(relationship.part_name);
  return names.take();
}

DocUnits read_docx_units(const std::filesystem::path& file) {
  ExtractedText extracted = extract_docx_text(file);
  std::vector<std::string> media;
  try {
    media = list_docx_media(file);
  } catch (const AppError&) {
    media.clear();
  }
  // Never thin: one document is all there is to show.
  return DocUnits{"docx", "document", 1, {DocUnit{1, "Document", std::move(extracted.text), false, std::move(media)}}};
}

}  // namespace zelt::documents
