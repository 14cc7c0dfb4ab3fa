#pragma once
// The pictures the page fetches: one picture of a document (`DocImage`, from
// render_doc_image) and one rendered PDF page (`PageRender`, from
// pdf_render_page), the file's bytes in standard padded Base64 with the size
// of the picture sent.
#include <cstdint>
#include <string>

#include "core/json.h"

namespace zelt::documents {

struct DocImage {
  std::string data_base64;
  std::string media_type;  // "image/png" or "image/jpeg"
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PageRender {
  std::string png_base64;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Members in the records' order.
Json to_json(const DocImage& image);
Json to_json(const PageRender& render);

}  // namespace zelt::documents
