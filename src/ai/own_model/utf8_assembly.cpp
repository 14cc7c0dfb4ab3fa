/*
 * Joins each piece to the bytes carried over, then walks the result as valid runs, ill-formed runs
 * and an unfinished tail, which becomes the next carry.
 */
#include "ai/own_model/utf8_assembly.h"

#include "core/utf8_text.h"

namespace zelt::ai {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
}

std::string Utf8Assembly::take(std::string_view piece) {
  carry_.append(piece);
  std::string text;
  std::string_view rest = carry_;
  for (;;) {
    const Utf8Scan scan = scan_utf8(rest);
    text.append(rest.substr(0, scan.valid));
    if (scan.invalid) {
      text.append(kReplacement);
      rest.remove_prefix(scan.valid + scan.invalid);
      continue;
    }
    rest.remove_prefix(scan.valid);
    break;
  }
  // `rest` is a view into carry_ itself, so the tail is copied to a new string before carry_ is
  // replaced.
  carry_ = std::string(rest);
  return text;
}

std::string Utf8Assembly::flush() {
  std::string text = utf8_lossy(carry_);
  carry_.clear();
  return text;
}

}  // namespace zelt::ai
