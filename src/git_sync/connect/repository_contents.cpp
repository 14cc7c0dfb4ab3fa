/*
 * Reads facts about a repository from its checked-out tree: how many records a table has, which
 * machines wrote to it and which documents it shares with this computer. Unreadable folders and
 * machine files are passed over, so the answers cover what could be read.
 */
#include "git_sync/connect/repository_contents.h"

#include <algorithm>
#include <system_error>

#include "core/json.h"
#include "sync/history/document_matches.h"
#include "sync/tree/tree_readers.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kMachinesFolder = "machines";

std::string text_member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::uint64_t count_repository_records(const std::filesystem::path& tree, std::string_view table) {
  std::error_code ec;
  std::filesystem::directory_iterator it(tree / "records" / table, ec);
  if (ec) return 0;
  std::uint64_t count = 0;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    // A listing that breaks off midway keeps the count reached so far.
    if (ec) break;
    ++count;
  }
  return count;
}

std::vector<RepositoryMachine> read_repository_machines(const std::filesystem::path& tree) {
  std::vector<std::string> files;
  try {
    files = sync::list_files_under(tree, kMachinesFolder);
  } catch (const std::exception&) {
    return {};
  }
  std::vector<RepositoryMachine> machines;
  for (const auto& path : files) {
    // The search starts just after "machines/": "machines/a.json" has no further slash and is
    // kept, "machines/old/a.json" has one and is skipped.
    if (path.find('/', kMachinesFolder.size() + 1) != std::string::npos) continue;  // not directly in the folder
    // The try block sits inside the loop so that one malformed file costs its own entry and not
    // the whole list.
    try {
      const Json machine = Json::parse(sync::read_text_under(tree, path));
      if (!machine.is_object()) continue;
      machines.push_back({text_member(machine, "id"), text_member(machine, "name"),
                          text_member(machine, "app_version"), text_member(machine, "last_export")});
    } catch (const std::exception&) {
    }
  }
  std::stable_sort(machines.begin(), machines.end(), [](const RepositoryMachine& a, const RepositoryMachine& b) {
    return a.last_export > b.last_export;
  });
  return machines;
}

std::uint64_t count_shared_documents(const std::filesystem::path& tree, const std::vector<std::string>& hashes) {
  std::uint64_t shared = 0;
  for (const auto& hash : hashes)
    if (!sync::match_documents_by_hash(tree, hash).empty()) ++shared;
  return shared;
}

}  // namespace zelt::git_sync
