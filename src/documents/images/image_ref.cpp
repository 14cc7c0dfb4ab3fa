/*
 * Sorts a picture reference into one of three kinds by its text alone, testing "self" first, then
 * the page prefix, and treating the rest as an archive entry name.
 */
#include "documents/images/image_ref.h"

#include <charconv>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kPagePrefix = "page:";

std::optional<std::uint32_t> page_number(std::string_view text) {
  // from_chars accepts no plus sign, so one is dropped here; "++3" still fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The end check refuses "3x"; 4294967296 overflows and so counts as a bad reference, not as out
  // of range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ImageRef parse_image_ref(const std::string& reference) {
  if (reference == "self") return SelfRef{};
  if (reference.starts_with(kPagePrefix)) {
    const auto page = page_number(std::string_view(reference).substr(kPagePrefix.size()));
    if (!page) throw AppError::other(fmt::format("Bad page ref: {}", reference));
    if (*page == 0 || *page > kLastReferablePage)
      throw AppError::other(fmt::format("Page ref out of range: {}", reference));
    return PageRef{*page};
  }
  // Matches anywhere in the name, so "a..b.png" is refused too.
  if (reference.find("..") != std::string::npos) throw AppError::other("Invalid image ref");
  return EntryRef{reference};
}

}  // namespace zelt::documents
