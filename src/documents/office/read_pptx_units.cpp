#include "documents/office/read_pptx_units.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "documents/office/image_relationships.h"
#include "documents/office/part_names.h"
#include "documents/office/slide_text.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kNotesPrefix = "ppt/notesSlides/notesSlide";
constexpr std::string_view kSlideFolder = "ppt/slides";
// A unit whose trimmed text is shorter than this is too thin to stand for its slide.
constexpr std::size_t kLowTextBytes = 64;

bool is_notes_part(std::string_view name) {
  return name.size() >= 26 && name.starts_with(kNotesPrefix) && name.ends_with(".xml");
}

// The slide's pictures as part names; any failure leaves them out.
std::vector<std::string> slide_pictures(DocumentZip& zip, const std::string& slide_part) {
  try {
    const auto ids = slide_picture_ids(zip, slide_part);
    if (ids.empty()) return {};
    const std::string file_name = slide_part.substr(slide_part.rfind('/') + 1);
    const auto relationships =
        read_image_relationships(zip, fmt::format("{}/_rels/{}.rels", kSlideFolder, file_name), kSlideFolder);
    std::vector<std::string> names;
    for (const auto& id : ids) {
      const auto found = std::find_if(relationships.begin(), relationships.end(),
                                      [&](const ImageRelationship& r) { return r.id == id; });
      if (found == relationships.end()) continue;
      if (std::find(names.begin(), names.end(), found->part_name) == names.end()) names.push_back(found->part_name);
    }
    return names;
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
  std::set<std::string, std::less<>> notes;
  for (auto& name : zip.entry_names([](std::string_view n) { return is_slide_part(n) || is_notes_part(n); })) {
    if (is_slide_part(name))
      slides.push_back(std::move(name));
    else
      notes.insert(std::move(name));
  }
  // By the number in the name, so slide2 comes before slide10; the deck's own
  // slide list is not consulted.
  std::stable_sort(slides.begin(), slides.end(), [](const std::string& a, const std::string& b) {
    return part_name_number(a) < part_name_number(b);
  });

  DocUnits out{"pptx", "slide", 0, {}};
  for (const auto& slide : slides) {
    const std::uint32_t number = part_name_number(slide);
    std::string text = read_slide_xml(zip, slide);
    const std::string notes_part = fmt::format("{}{}.xml", kNotesPrefix, number);
    if (notes.contains(notes_part)) {
      const std::string spoken = read_slide_xml(zip, notes_part);
      if (!trim_white_space(spoken).empty()) text += "\n[Speaker notes]\n" + spoken;
    }
    DocUnit unit;
    unit.n = number;
    unit.label = fmt::format("Slide {}", number);
    unit.low_text = trim_white_space(text).size() < kLowTextBytes;
    unit.text = std::move(text);
    unit.image_refs = slide_pictures(zip, slide);
    out.units.push_back(std::move(unit));
  }
  out.total_units = static_cast<std::uint32_t>(out.units.size());
  return out;
}

}  // namespace zelt::documents
