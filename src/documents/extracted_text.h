#pragma once
// The plain text taken out of a document for the assistant, with the pictures
// that text links to: from a word-processing file directly, or from the
// output of an outside extraction program.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::documents {

struct ExtractedImage {
  std::string path;       // absolute path of the picture file
  std::string reference;  // the link target as written in the text
};

struct ExtractedText {
  std::string text;
  std::uint64_t pages = 0;
  std::string format;
  std::vector<ExtractedImage> images;
};

// Members in the record's order: text, pages, format, images (path, reference).
Json to_json(const ExtractedText& extracted);

}  // namespace zelt::documents
