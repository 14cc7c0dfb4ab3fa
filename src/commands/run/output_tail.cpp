/*
 * Collects a stream chunk by chunk, dropping old bytes now and then, and turns what is left into
 * text with a note when something was cut.
 */
#include "commands/run/output_tail.h"

#include <fmt/format.h>

#include "core/utf8_text.h"

namespace zelt::run {

void OutputTail::add(std::string_view chunk) {
  total_ += chunk.size();
  kept_.append(chunk);
  // With a size of 20,480 nothing moves up to 40,960 bytes; one more cuts back to 20,480. Trimming
  // on each chunk would move the kept bytes every time.
  if (kept_.size() > 2 * size_) kept_.erase(0, kept_.size() - size_);
}

std::string OutputTail::last_bytes() const {
  if (kept_.size() <= size_) return kept_;
  return kept_.substr(kept_.size() - size_);
}

std::string format_output_tail(std::string_view tail, std::uint64_t total, std::size_t size) {
  std::string text = utf8_lossy(tail);
  if (total <= size) return text;
  // A cut "é" leaves the byte A9, which became U+FFFD; its bytes are all 0x80 or above, so it is
  // skipped. Text without ASCII is skipped whole.
  std::size_t first_ascii = 0;
  while (first_ascii < text.size() && static_cast<unsigned char>(text[first_ascii]) >= 0x80) ++first_ascii;
  return fmt::format("[... earlier output omitted, {} bytes total ...]\n{}", total,
                     std::string_view(text).substr(first_ascii));
}

std::string format_output_tail(const OutputTail& tail) {
  return format_output_tail(tail.last_bytes(), tail.total(), tail.size());
}

}  // namespace zelt::run
