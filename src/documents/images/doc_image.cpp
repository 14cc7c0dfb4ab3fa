/*
 * Converts the two picture records to JSON objects for the page.
 */
#include "documents/images/doc_image.h"

namespace zelt::documents {

Json to_json(const DocImage& image) {
  Json out = Json::object();
  out["data_base64"] = image.data_base64;
  out["media_type"] = image.media_type;
  out["width"] = image.width;
  out["height"] = image.height;
  return out;
}

// Carries no media type, unlike DocImage, because the member name already says PNG.
Json to_json(const PageRender& render) {
  Json out = Json::object();
  out["png_base64"] = render.png_base64;
  out["width"] = render.width;
  out["height"] = render.height;
  return out;
}

}  // namespace zelt::documents
