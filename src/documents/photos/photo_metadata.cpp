/*
 * Reads orientation and time from EXIF, keeping the defaults wherever data is absent.
 */
#include "documents/photos/photo_metadata.h"

#include "core/utf8_text.h"
#include "imaging/exif_orientation.h"
#include "imaging/exif_tags.h"

namespace zelt::documents {

namespace {

constexpr std::size_t kTakenAtLength = 19;

}  // namespace

std::optional<std::string> taken_at_from(std::string_view text) {
  std::string out(trim_white_space(text));
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Trimming came first, so positions count from the date: "2024:05:01 12:30:45" becomes
    // "2024-05-01T12:30:45", its time colons at 13 and 16 untouched.
    if (out[i] == ' ') out[i] = 'T';
    else if (out[i] == ':' && i < 10) out[i] = '-';
  }
  // Checked before resize, which would pad a shorter text with zero bytes.
  if (out.size() < kTakenAtLength) return std::nullopt;
  out.resize(kTakenAtLength);
  // A damaged tag may hold any bytes; the answer is JSON text.
  return utf8_lossy(out);
}

PhotoMetadata photo_metadata(const std::optional<std::string>& exif) {
  PhotoMetadata metadata;
  if (!exif) return metadata;
  const auto tags = imaging::read_exif_tags(*exif);
  if (!tags) return metadata;
  metadata.orientation = imaging::orientation_of(*tags);
  if (tags->date_time_original) metadata.taken_at = taken_at_from(*tags->date_time_original);
  return metadata;
}

}  // namespace zelt::documents
