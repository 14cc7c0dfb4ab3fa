/*
 * Fills in missing document hashes in three stages: one database step lists the documents, their
 * files are found and hashed outside the runner, and a second database step stores the results.
 * Rows may change between the two database steps, so the update checks again that the hash is
 * still missing.
 */
#include "sync/export/document_hashes.h"

#include <optional>

#include "core/sha256.h"
#include "sync/tables/file_names.h"
#include "sync/tree/local_tree.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

// The SHA-256 of the file as 64 lowercase hexadecimal digits; none when it
// cannot be opened or read.
std::optional<std::string> hash_file(const fs::path& path) {
  auto digest = sha256_of_file(path);
  if (!digest) return std::nullopt;
  return hex_lower(digest->data(), digest->size());
}

// Tries the stored path as it is, then the documents folder. Cutting at both kinds of separator
// also handles a path with backslashes: "D:\docs\a.pdf" gives "a.pdf", looked for as
// documents/a.pdf under data_dir. The last name is used only if it passes as a plain file name,
// and the first candidate that is a plain regular file wins.
std::optional<fs::path> document_file(const fs::path& data_dir, const std::string& stored) {
  std::vector<fs::path> candidates;
  if (!stored.empty()) candidates.emplace_back(stored);
  auto cut = stored.find_last_of("/\\");
  std::string segment = cut == std::string::npos ? stored : stored.substr(cut + 1);
  if (is_plain_file_name(segment)) candidates.push_back(data_dir / "documents" / segment);
  for (auto& candidate : candidates)
    if (is_plain_regular_file(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace

std::vector<StoredDocument> list_unhashed_documents(db::Connection& conn, std::string_view space_id) {
  std::vector<StoredDocument> out;
  conn.for_each("SELECT id, file_path FROM kb_documents WHERE org_id = ?1 AND (file_hash IS NULL OR file_hash = '')",
                {db::Value(space_id)}, [&](db::Statement& s) { out.push_back({s.text(0), s.text(1)}); });
  return out;
}

std::uint64_t store_document_hashes(db::Connection& conn,
                                    const std::vector<std::pair<std::string, std::string>>& hashes) {
  std::uint64_t changed = 0;
  for (const auto& [id, hash] : hashes) {
    // A row that was deleted or got a hash in the meantime matches nothing and adds 0.
    changed += static_cast<std::uint64_t>(
        conn.run("UPDATE kb_documents SET file_hash = ?2 WHERE id = ?1 AND (file_hash IS NULL OR file_hash = '')",
                 {db::Value(id), db::Value(hash)}));
  }
  return changed;
}

std::uint64_t hash_unhashed_documents(DatabaseRunner& runner, const fs::path& data_dir, std::string_view space_id) {
  // The list is copied out of the database, so no statement stays open during the slow hashing.
  auto documents = runner([&](db::Connection& conn) { return list_unhashed_documents(conn, space_id); });
  std::vector<std::pair<std::string, std::string>> hashes;
  for (const auto& doc : documents) {
    auto file = document_file(data_dir, doc.file_path);
    // A document without a usable file keeps its missing hash and is listed again by the next
    // call.
    if (!file) continue;
    if (auto hash = hash_file(*file)) hashes.emplace_back(doc.id, std::move(*hash));
  }
  return runner([&](db::Connection& conn) { return store_document_hashes(conn, hashes); });
}

}  // namespace zelt::sync
