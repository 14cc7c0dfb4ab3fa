/*
 * Classifies window labels by prefix; a label shorter than the prefix simply fails the comparison.
 */
#include "desktop/window_labels.h"

namespace zelt::desktop {

bool is_python_window_label(std::string_view label) {
  if (label.substr(0, kPythonWindowPrefix.size()) != kPythonWindowPrefix) return false;
  std::string_view digits = label.substr(kPythonWindowPrefix.size());
  // The bare prefix is refused here, as the loop would accept it.
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

bool is_render_check_label(std::string_view label) {
  return label.substr(0, kRenderCheckPrefix.size()) == kRenderCheckPrefix;
}

}  // namespace zelt::desktop
