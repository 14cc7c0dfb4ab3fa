/*
 * Reads two tags out of TIFF data with libexif, but only after its own check of the header and
 * first directory. The checked data gets the Exif mark in front and is loaded with a log callback
 * attached. Damage reported during the load discards the whole result, while a tag that is merely
 * absent or of an unexpected format just stays unset.
 */
#include "imaging/exif_tags.h"

#include <libexif/exif-data.h>
#include <libexif/exif-log.h>
#include <libexif/exif-utils.h>

#include <memory>

namespace zelt::imaging {

namespace {

// exif_data_load_data expects this mark before the TIFF header. The length of 6 keeps both NULs.
constexpr std::string_view kExifMark{"Exif\0\0", 6};

// Searched in this order, and the first directory holding the tag wins. EXIF_IFD_1, the
// thumbnail's, is left out on purpose.
const ExifIfd kPrimaryDirectories[] = {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY};

ExifEntry* primary_entry(ExifData* data, ExifTag tag) {
  for (ExifIfd ifd : kPrimaryDirectories)
    if (ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag)) return e;
  return nullptr;
}

std::optional<std::uint32_t> unsigned_value(const ExifEntry* e, ExifByteOrder order) {
  if (!e->data || e->components < 1) return std::nullopt;
  const std::size_t size = exif_format_get_size(e->format);
  // An unknown format has size 0. The second test keeps the reads below inside the entry: a SHORT
  // needs 2 stored bytes, a LONG 4. Only the first component is read.
  if (size == 0 || e->size < size) return std::nullopt;
  switch (e->format) {
    case EXIF_FORMAT_BYTE: return e->data[0];
    case EXIF_FORMAT_SHORT: return exif_get_short(e->data, order);
    case EXIF_FORMAT_LONG: return exif_get_long(e->data, order);
    default: return std::nullopt;
  }
}

std::optional<std::string> ascii_value(const ExifEntry* e) {
  if (!e->data || e->format != EXIF_FORMAT_ASCII) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(e->data), e->size);
  // The stored text ends at its first NUL.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  return std::string(text);
}

std::uint32_t read_u16(std::string_view b, std::size_t at, bool big) {
  // Through unsigned char, so that bytes from 0x80 up do not turn negative before the shift.
  const auto x = static_cast<unsigned char>(b[at]), y = static_cast<unsigned char>(b[at + 1]);
  return big ? (x << 8 | y) : (y << 8 | x);
}

std::uint32_t read_u32(std::string_view b, std::size_t at, bool big) {
  const std::uint32_t hi = read_u16(b, at, big), lo = read_u16(b, at + 2, big);
  return big ? (hi << 16 | lo) : (lo << 16 | hi);
}

// libexif reads what it can of a damaged block and reports the damage only as
// debugging notes: the header and the first directory are checked here.
bool has_sound_first_directory(std::string_view tiff) {
  if (tiff.size() < 8) return false;
  const bool big = tiff.substr(0, 2) == "MM";
  if (!big && tiff.substr(0, 2) != "II") return false;
  if (read_u16(tiff, 2, big) != 42) return false;
  // Held in 64 bits so that the sums below cannot wrap, whatever offset is stored.
  const std::uint64_t first = read_u32(tiff, 4, big);
  // The directory cannot start inside the 8-byte header, and its 2-byte entry count must fit in
  // the data before it is read.
  if (first < 8 || first + 2 > tiff.size()) return false;
  const std::uint64_t entries = read_u16(tiff, first, big);
  // Each entry takes 12 bytes: a directory at 8 with 3 entries needs 8 + 2 + 36 = 46 bytes.
  return first + 2 + 12 * entries <= tiff.size();
}

struct LogState {
  bool trouble = false;
};

void on_log(ExifLog*, ExifLogCode code, const char*, const char*, va_list, void* state) {
  // The flag is only ever raised, so one report among many is enough. Other log codes are ignored.
  if (code == EXIF_LOG_CODE_CORRUPT_DATA || code == EXIF_LOG_CODE_NO_MEMORY) static_cast<LogState*>(state)->trouble = true;
}

}  // namespace

std::optional<ExifTags> read_exif_tags(std::string_view tiff) {
  if (!has_sound_first_directory(tiff)) return std::nullopt;
  const std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
  const std::unique_ptr<ExifLog, decltype(&exif_log_unref)> log(exif_log_new(), exif_log_unref);
  if (!data || !log) return std::nullopt;
  LogState state;
  exif_log_set_func(log.get(), on_log, &state);
  // Attached before the load, or the damage found while loading would go unnoticed.
  exif_data_log(data.get(), log.get());
  // As stored: libexif would otherwise add the entries it thinks are missing.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  std::string block(kExifMark);
  block.append(tiff);
  exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<unsigned int>(block.size()));
  if (state.trouble) return std::nullopt;
  // libexif keeps entry values in the file's byte order, so the numbers must be read with it.
  const ExifByteOrder order = exif_data_get_byte_order(data.get());
  ExifTags tags;
  if (const ExifEntry* e = primary_entry(data.get(), EXIF_TAG_ORIENTATION)) tags.orientation = unsigned_value(e, order);
  if (const ExifEntry* e = primary_entry(data.get(), EXIF_TAG_DATE_TIME_ORIGINAL)) tags.date_time_original = ascii_value(e);
  return tags;
}

}  // namespace zelt::imaging
