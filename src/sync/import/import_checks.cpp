/*
 * Decides whether a tree may be imported into the context's space, from the two metadata files at
 * its root. check_import_source drives the other functions: it tests the manifest's format, then
 * the manifest's space, then the space file, and throws at the first refusal. Only after these
 * does it start the report, where differences that need not stop the import become warnings.
 */
#include "sync/import/import_checks.h"

#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// A read failure becomes none, so each caller decides what absence means: without a manifest the
// tree is refused, without a space file it is not.
std::optional<std::string> read_tree_file(const SyncTree& tree, std::string_view rel) {
  try {
    return read_text_under(tree, rel);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

std::uint64_t leading_number(std::string_view piece) {
  std::uint64_t n = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so n cannot wrap: 18446744073709551615 still fits, while
    // 18446744073709551616 fails at its last digit and gives 0.
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace

Manifest read_manifest(const SyncTree& tree) {
  auto text = read_tree_file(tree, kManifestFile);
  if (!text) throw AppError::other("Not a Zelt bundle: manifest.json is missing");
  try {
    return parse_manifest_json(*text);
  } catch (const std::exception& e) {
    // Catching std::exception, not just AppError, also turns a decoder's own standard exceptions
    // into this sentence for the user.
    throw AppError::other(fmt::format("Not a Zelt bundle: manifest.json is unreadable ({})", e.what()));
  }
}

std::optional<SpaceFile> read_space_file(const SyncTree& tree) {
  auto text = read_tree_file(tree, kSpaceFile);
  if (!text) return std::nullopt;
  SpaceFile space;
  try {
    space = parse_space_json(*text);
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("The repository's space.json is unreadable: {}", e.what()));
  }
  if (space.format >= 2) {
    throw AppError::other(
        fmt::format("This repository was made by a newer Zelt (space format {}). Update Zelt, then sync.", space.format));
  }
  return space;
}

// " 1.12.0-rc3 " gives 1, 12, 0 and "1..2" gives 1, 0, 2. The result is never empty: an empty text
// gives a single 0.
std::vector<std::uint64_t> version_parts(std::string_view version) {
  auto text = trim_white_space(version);
  std::vector<std::uint64_t> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    parts.push_back(leading_number(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

int compare_versions(std::string_view a, std::string_view b) {
  const auto x = version_parts(a);
  const auto y = version_parts(b);
  // Pieces compare as numbers, so "1.10" is newer than "1.9", where comparing text would say the
  // opposite. "1.2" and "1.2.0" are equal, because the missing piece counts as 0.
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const auto p = i < x.size() ? x[i] : 0;
    const auto q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

ImportReport check_import_source(const SyncTree& tree, const ImportContext& context) {
  const Manifest manifest = read_manifest(tree);
  // Tested before the space, so a bundle of a newer format is refused with the advice to update
  // even when it also belongs to another space.
  if (manifest.format >= kFirstUnknownFormat) {
    throw AppError::other(fmt::format(
        "This bundle was made by a newer Zelt (format {}). Update Zelt, then import it.", manifest.format));
  }
  if (manifest.org_id != context.space_id)
    throw AppError::other("This bundle belongs to a different organization and cannot be imported here.");
  // A tree without space.json passes here on the strength of the manifest's org_id alone.
  if (auto space = read_space_file(tree); space && space->space_id != context.space_id)
    throw AppError::other("This repository belongs to another team space and cannot be synced here.");

  ImportReport report;
  // apply_import measures the duration from this point; a steady clock keeps it right when the
  // system time is changed meanwhile.
  report.started = std::chrono::steady_clock::now();
  report.bundle = BundleInfo{manifest.format,     manifest.app_version,  manifest.org_id,
                             manifest.machine.id, manifest.machine.name, manifest.exported_at};
  // A repository can well hold this computer's own last write, so the warning is for bundles only.
  if (!context.repository && manifest.machine.id == context.machine_id)
    report.warnings.push_back("This bundle was exported from this same machine.");
  if (compare_versions(manifest.app_version, context.app_version) > 0) {
    report.warnings.push_back(fmt::format(
        "This bundle comes from a newer Zelt ({}). Fields this version does not know are skipped.",
        manifest.app_version));
  }
  return report;
}

}  // namespace zelt::sync
