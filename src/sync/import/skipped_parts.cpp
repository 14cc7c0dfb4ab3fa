/*
 * Turns the list of files left out at unpacking into either a refusal of the whole bundle or
 * warnings in the report, with both messages sharing one wording of the size limit.
 */
#include "sync/import/skipped_parts.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

std::string cap_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  // Only whole multiples are given in MiB, so the limit is never rounded: 2097152 becomes "2 MiB",
  // while 1572864 stays "1572864 bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

std::string larger_than(const PartCap& cap) {
  return fmt::format("it is larger than the {} a {} may hold", cap_text(cap.bytes), cap.part);
}

}  // namespace

std::string skipped_part_warning(const SkippedPart& part) {
  return fmt::format("Skipped {}: {}.", utf8_lossy(part.name), larger_than(part.cap));
}

void refuse_skipped_manifest(const std::vector<SkippedPart>& skipped) {
  for (const auto& part : skipped)
    if (part.cap.part == "manifest")
      throw AppError::other(fmt::format("Not a Zelt bundle: manifest.json is unreadable ({})", larger_than(part.cap)));
}

void warn_of_skipped_parts(const std::vector<SkippedPart>& skipped, ImportReport& report) {
  for (const auto& part : skipped) report.warnings.push_back(skipped_part_warning(part));
}

}  // namespace zelt::sync
