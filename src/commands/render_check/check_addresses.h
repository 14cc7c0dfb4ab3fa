#pragma once
// The asset-protocol addresses of a check: the whole absolute path as one
// percent-encoded component, then the query pairs.
#include <string>
#include <string_view>

#include "core/form_urlencoded.h"

namespace zelt::render_check {

// "asset://localhost/" + the path's UTF-8 bytes encoded as encodeURIComponent
// does (uppercase hex), then "?" and the pairs form-urlencoded when there are
// any. Throws AppError Other when the result is no address.
std::string percent_encode_component(std::string_view absolute_path, const FormPairs& pairs);

}  // namespace zelt::render_check
