/*
 * Converts extracted text and its picture links to JSON by copying the strings, leaving the source
 * record unchanged.
 */
#include "documents/extracted_text.h"

namespace zelt::documents {

Json to_json(const ExtractedText& extracted) {
  // Starts as an array, so a text without pictures gives [] and not null.
  Json images = Json::array();
  for (const auto& image : extracted.images) {
    Json one = Json::object();
    one["path"] = image.path;
    one["reference"] = image.reference;
    images.push_back(std::move(one));
  }
  Json out = Json::object();
  out["text"] = extracted.text;
  out["pages"] = extracted.pages;
  out["format"] = extracted.format;
  out["images"] = std::move(images);
  return out;
}

}  // namespace zelt::documents
