/*
 * Turns a deck into plain text, one headed block for each slide that has words. Slide parts are
 * picked by name, counted against a limit before the first is read, then read in sorted order and
 * joined with the text of their charts. A slide that cannot be read fails the whole extraction,
 * while a deck without words yields a fixed text.
 */
#include "documents/office/extract_pptx_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "documents/office/chart_text.h"
#include "documents/office/part_names.h"
#include "documents/office/part_relationships.h"
#include "documents/office/slide_notes.h"
#include "documents/office/slide_text.h"
#include "documents/units/kept_count.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

ExtractedText extract_pptx_text(const std::filesystem::path& file) {
  std::optional<DocumentZip> zip;
  try {
    zip.emplace(file);
  } catch (const ZipArchiveError& e) {
    throw AppError::other(fmt::format("Failed to open PPTX as zip: {}", e.what()));
  }
  std::vector<std::string> names = zip->entry_names(is_slide_part);
  if (KeptCount slides(kMostSlides, "slides"); !slides.add(names.size()))
    throw AppError::other(fmt::format("the deck holds {}", slides.over_text()));
  std::sort(names.begin(), names.end());
  std::string text;
  std::size_t counter = 0;
  for (const auto& name : names) {
    // Counted before empty slides are passed over: if the second of three has no words, the
    // headings are 1 and 3.
    ++counter;
    // An XML error ends a slide's text quietly, with what came before it.
    SlidePartText part = read_slide_part(*zip, name);
    if (part.read.status == ZipEntryRead::Status::NotUtf8)
      throw AppError::other(fmt::format("Failed to read slide XML: {}", part.read.error));
    if (!part.read.ok()) throw AppError::other(fmt::format("Failed to read {}: {}", name, part.read.error));
    std::string runs = std::move(part.text);
    if (!part.chart_ids.empty())
      append_charts_text(runs, slide_charts_text(
                                   *zip, read_part_relationships(*zip, slide_relationships_part(name), kSlideFolder),
                                   part.chart_ids));
    if (runs.empty()) continue;
    // Each block ends its own last line, so this adds an empty line between slides.
    if (!text.empty()) text += '\n';
    text += fmt::format("--- Slide {} ---\n", counter);
    text += runs;
    text += '\n';
  }
  if (trim_white_space(text).empty()) text = kNoPptxText;
  // The page count includes the slides without words.
  return ExtractedText{std::move(text), names.size(), "pptx", {}};
}

}  // namespace zelt::documents
