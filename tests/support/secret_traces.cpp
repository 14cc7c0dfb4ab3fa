/*
 * Flattens a folder tree or a zip archive into one string, so that a test can look for a value
 * with a single search.
 */
#include "support/secret_traces.h"

#include <zip.h>

#include <stdexcept>

#include "core/files.h"

namespace zelt::testing {

std::string all_bytes_under(const std::filesystem::path& root) {
  std::string out;
  // Files come in the iterator's unspecified order with nothing between them, so a match may span
  // the end of one and the start of the next.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out += read_file_or_throw(e.path());
  return out;
}

std::string archive_text(const std::filesystem::path& zip_path) {
  int err = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_RDONLY, &err);
  if (!z) throw std::runtime_error("no archive at " + zip_path.string());
  std::string out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    out += zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    out += "\n";
    // An entry that cannot be opened gives null and adds just its name.
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    char buf[4096];
    zip_int64_t n;
    while (f && (n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    if (f) zip_fclose(f);
  }
  zip_close(z);
  return out;
}

}  // namespace zelt::testing
