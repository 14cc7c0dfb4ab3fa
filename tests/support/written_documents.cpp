/*
 * Finds a fixture document by name in the source tree and copies it where a test may change it
 * without touching the original.
 */
#include "support/written_documents.h"

#include "support/build_paths.h"

namespace zelt::testing {

std::filesystem::path written_document(std::string_view name) {
  return std::filesystem::path(source_dir()) / "tests/fixtures/documents" / name;
}

std::filesystem::path copy_written_document(std::string_view name, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto copy = folder / name;
  // Overwriting lets a test copy the same document into one folder twice.
  std::filesystem::copy_file(written_document(name), copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

}  // namespace zelt::testing
