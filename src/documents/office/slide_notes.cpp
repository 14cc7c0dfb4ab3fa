/*
 * Picks a slide's notes part by walking its relationships and, where those were not read whole and
 * name no notes, by trying the slide's number. It opens no part itself: the caller hands in the
 * relationships and the test for whether a name exists.
 */
#include "documents/office/slide_notes.h"

#include <fmt/format.h>

namespace zelt::documents {

namespace {

constexpr std::string_view kNotesPrefix = "ppt/notesSlides/notesSlide";

bool is_notes_part(std::string_view name) {
  return name.size() >= 26 && name.starts_with(kNotesPrefix) && name.ends_with(".xml");
}

}  // namespace

std::string slide_relationships_part(std::string_view slide_part) {
  const auto slash = slide_part.rfind('/');
  const std::string_view file_name = slash == std::string_view::npos ? slide_part : slide_part.substr(slash + 1);
  return fmt::format("{}/_rels/{}.rels", kSlideFolder, file_name);
}

std::optional<std::string> slide_notes_part(const PartRelationships& slide_relationships, std::uint32_t slide_number,
                                            const std::function<bool(std::string_view)>& in_archive) {
  for (const auto& r : slide_relationships.relationships) {
    if (!r.type.ends_with("/notesSlide")) continue;
    if (is_notes_part(r.part_name) && in_archive(r.part_name)) return r.part_name;
    // The first notesSlide relationship decides: when its target cannot be used, neither a later
    // one nor the number is tried.
    return std::nullopt;
  }
  // A whole list without notes is an answer in itself; going by the number here could give the
  // slide another slide's notes.
  if (slide_relationships.read() && slide_relationships.whole) return std::nullopt;
  std::string by_number = fmt::format("{}{}.xml", kNotesPrefix, slide_number);
  if (in_archive(by_number)) return by_number;
  return std::nullopt;
}

}  // namespace zelt::documents
