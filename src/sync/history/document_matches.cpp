/*
 * Looks documents up by content hash, with one query in the local database or by reading record
 * files in a repository folder. The repository search lists the records, loads the machine names
 * once, then parses each record and joins its machine id to a name. Errors are caught file by
 * file, so a damaged record or machine file costs only its own entry.
 */
#include "sync/history/document_matches.h"

#include <map>

#include "sync/tables/json_members.h"
#include "sync/tree/record_files.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kDocumentRecords = "records/kb_documents";

// The files directly in the folder; none when it cannot be listed.
std::vector<std::string> files_in(const std::filesystem::path& repository, std::string_view folder) {
  std::vector<std::string> out;
  try {
    // The search for a further slash starts just past the folder and its own slash:
    // "records/kb_documents/a.json" is kept, "records/kb_documents/old/a.json" is not.
    for (auto& path : list_files_under(repository, folder))
      if (path.find('/', folder.size() + 1) == std::string::npos) out.push_back(std::move(path));
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}

// Machine id → name, from the machines folder; where two files give the same
// id, the one read later wins.
std::map<std::string, std::string> machine_names(const std::filesystem::path& repository) {
  std::map<std::string, std::string> names;
  for (const auto& path : files_in(repository, "machines")) {
    try {
      Json machine = Json::parse(read_text_under(repository, path));
      if (!machine.is_object()) continue;
      auto id = machine.find("id");
      auto name = machine.find("name");
      // Both members must be texts. A machine file without a usable name adds no entry, and
      // documents of that machine are then reported without a machine_name.
      if (id == machine.end() || !id->is_string() || name == machine.end() || !name->is_string()) continue;
      names[id->get<std::string>()] = name->get<std::string>();
    } catch (const std::exception&) {
    }
  }
  return names;
}

}  // namespace

// Absent values are still written, machine_name as null and the texts as "", so the object has the
// same four members for either kind of match.
Json DocumentMatch::to_json() const {
  Json out = Json::object();
  out["document_id"] = document_id;
  out["original_name"] = original_name;
  out["machine_id"] = machine_id;
  out["machine_name"] = machine_name ? Json(*machine_name) : Json(nullptr);
  return out;
}

std::optional<DocumentMatch> find_local_document_by_hash(db::Connection& conn, std::string_view hash,
                                                         const std::optional<std::string>& space_id) {
  std::optional<DocumentMatch> found;
  // A null space_id makes the second condition true for every row, so documents of any space
  // match. Without an ORDER BY it is open which of several documents with the same hash is
  // returned.
  conn.for_each("SELECT id, original_name FROM kb_documents WHERE file_hash = ?1 AND (?2 IS NULL OR org_id = ?2) "
                "LIMIT 1",
                {db::Value(hash), db::Value(space_id)},
                [&](db::Statement& row) {
                  found = DocumentMatch{row.required_text(0), row.nullable_text(1).value_or(""), "", std::nullopt};
                });
  return found;
}

std::vector<DocumentMatch> match_documents_by_hash(const std::filesystem::path& repository, std::string_view hash) {
  std::vector<DocumentMatch> matches;
  const auto files = files_in(repository, kDocumentRecords);
  // Without records there is nothing to name, so the machines folder is not read.
  if (files.empty()) return matches;
  const auto names = machine_names(repository);
  for (const auto& path : files) {
    try {
      Record record = parse_record_json(read_text_under(repository, path));
      const Json* file_hash = find_member(record.row, "file_hash");
      // The comparison is case-sensitive: a stored "AB12" does not match "ab12". A record without
      // a text hash is passed over.
      if (!file_hash || !file_hash->is_string() || file_hash->get_ref<const std::string&>() != hash) continue;
      auto name = names.find(record.machine);
      matches.push_back(DocumentMatch{record.id, json_text_or_empty(record.row, "original_name"), record.machine,
                                      name == names.end() ? std::nullopt : std::optional<std::string>(name->second)});
    } catch (const std::exception&) {
    }
  }
  return matches;
}

}  // namespace zelt::sync
