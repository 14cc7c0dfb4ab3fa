/*
 * Turns a deck into one unit per slide from a single open archive. One pass over the entry names
 * gathers the slides and a set of all names, which later settles whether a notes part exists. Each
 * slide then adds its own text, its charts' text and its notes, in that order, and last its
 * pictures. Broken slide or notes XML ends the whole read, whereas an AppError from the pictures
 * only empties that slide's list.
 */
#include "documents/office/read_pptx_units.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "documents/office/chart_text.h"
#include "documents/office/distinct_names.h"
#include "documents/office/image_relationships.h"
#include "documents/office/part_names.h"
#include "documents/office/part_relationships.h"
#include "documents/office/slide_notes.h"
#include "documents/office/slide_text.h"
#include "documents/units/kept_count.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

// A unit whose trimmed text is shorter than this is too thin to stand for its slide.
constexpr std::size_t kLowTextBytes = 64;

// The slide's pictures as part names; any failure leaves them out.
std::vector<std::string> slide_pictures(DocumentZip& zip, const std::string& slide_part,
                                        const PartRelationships& relationships) {
  try {
    // Goes through the slide part once more, for its picture ids alone.
    const auto ids = slide_picture_ids(zip, slide_part);
    if (ids.empty() || !relationships.read()) return {};
    // The first relationship with an id names its picture.
    std::map<std::string_view, std::string_view> by_id;
    // The map's views point into this vector, so it must stay alive and unchanged for as long as
    // by_id is used.
    const auto pictures = image_relationships_of(relationships);
    for (const auto& picture : pictures) by_id.emplace(picture.id, picture.part_name);
    DistinctNames names;
    for (const auto& id : ids)
      if (const auto found = by_id.find(id); found != by_id.end()) names.add(found->second);
    return names.take();
  } catch (const AppError&) {
    return {};
  }
}

}  // namespace

DocUnits read_pptx_units(const std::filesystem::path& file) {
  std::optional<DocumentZip> opened;
  try {
    opened.emplace(file);
  } catch (const ZipArchiveError& e) {
    throw AppError::other(fmt::format("Failed to open PPTX as zip: {}", e.what()));
  }
  DocumentZip& zip = *opened;

  std::vector<std::string> slides;
  std::set<std::string, std::less<>> parts;
  KeptCount slide_count(kMostSlides, "slides");
  // The filter lets every name through, because the notes look-up needs names that are not slides.
  for (auto& name : zip.entry_names([](std::string_view) { return true; })) {
    if (is_slide_part(name)) {
      // Past the cap the read fails, so a deck is not returned with slides silently left off.
      if (!slide_count.add()) throw AppError::other(fmt::format("the deck holds {}", slide_count.over_text()));
      slides.push_back(name);
    }
    parts.insert(std::move(name));
  }
  const auto in_archive = [&](std::string_view name) { return parts.contains(name); };
  // By the number in the name, so slide2 comes before slide10; the deck's own
  // slide list is not consulted.
  std::stable_sort(slides.begin(), slides.end(), [](const std::string& a, const std::string& b) {
    // Names with equal numbers, such as slide1.xml and slide01.xml, stay in the order the archive
    // listed them.
    return part_name_number(a) < part_name_number(b);
  });

  DocUnits out{"pptx", "slide", 0, {}};
  for (const auto& slide : slides) {
    const std::uint32_t number = part_name_number(slide);
    SlidePartText part = read_slide_xml(zip, slide);
    std::string text = std::move(part.text);
    // Read once for charts, notes and pictures alike. A failed read shows in the result's status,
    // and the notes are then looked for by the slide's number.
    const PartRelationships relationships =
        read_part_relationships(zip, slide_relationships_part(slide), kSlideFolder);
    append_charts_text(text, slide_charts_text(zip, relationships, part.chart_ids));
    if (const auto notes_part = slide_notes_part(relationships, number, in_archive)) {
      const std::string spoken = read_slide_xml(zip, *notes_part).text;
      if (!trim_white_space(spoken).empty()) text += "\n[Speaker notes]\n" + spoken;
    }
    DocUnit unit;
    // The number comes from the part's name, not from the position: a deck with only slide2 and
    // slide5 has units 2 and 5, and total_units is 2.
    unit.n = number;
    unit.label = fmt::format("Slide {}", number);
    // Measured after charts and notes were added and before the text is moved away: 10 bytes on
    // the slide with 60 of notes are not thin.
    unit.low_text = trim_white_space(text).size() < kLowTextBytes;
    unit.text = std::move(text);
    unit.image_refs = slide_pictures(zip, slide, relationships);
    out.units.push_back(std::move(unit));
  }
  out.total_units = static_cast<std::uint32_t>(out.units.size());
  return out;
}

}  // namespace zelt::documents
