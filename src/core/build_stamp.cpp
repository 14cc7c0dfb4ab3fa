/*
 * Turns the stamped record into named values, once per process, by copying its bytes out and
 * parsing them line by line.
 */
#include "core/build_stamp.h"

namespace zelt {

BuildStamp parse_build_stamp(std::string_view record) {
  // Drops the NUL fill, which would otherwise end up in the last line.
  if (auto end = record.find('\0'); end != std::string_view::npos) record = record.substr(0, end);
  BuildStamp stamp;
  while (!record.empty()) {
    auto line_end = record.find('\n');
    std::string_view line = record.substr(0, line_end);
    record = line_end == std::string_view::npos ? std::string_view{} : record.substr(line_end + 1);
    // Splits at the first "=", so a Base64 value keeps its own padding. A repeated name takes its
    // last value.
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = line.substr(0, eq);
    std::string value(line.substr(eq + 1));
    if (name == "version") stamp.version = std::move(value);
    else if (name == "update_feed") stamp.update_feed = std::move(value);
    else if (name == "update_pubkey") stamp.update_pubkey = std::move(value);
    else if (name == "pdfium_dev_dir") stamp.pdfium_dev_dir = std::move(value);
  }
  return stamp;
}

const BuildStamp& build_stamp() {
  static const BuildStamp stamp = [] {
    std::string record(kBuildStampSize, '\0');
    // Volatile bytes cannot be viewed as ordinary text, hence the copy one by one.
    for (std::size_t i = 0; i < kBuildStampSize; ++i) record[i] = zelt_build_stamp_record[i];
    return parse_build_stamp(record);
  }();
  return stamp;
}

}  // namespace zelt
