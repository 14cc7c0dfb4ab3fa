/*
 * Gives this computer a lasting identity, made of a new id, a readable name and the current time,
 * and keeps it in a JSON file under the data directory. load_machine_identity returns the stored
 * one when it can be read; otherwise it makes one, writes it and returns it. The name is therefore
 * looked up only at creation, and a later rename of the computer leaves the stored name alone.
 */
#include "sync/space/machine_identity.h"

#include <mutex>
#include <optional>

#include "core/core.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/utf8_text.h"

namespace zelt::sync {

namespace {

// Serialises the first creation of the identity within one process.
struct MachineIdentityLock {
  std::mutex mutex;
};

std::optional<MachineIdentity> read_machine_identity(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  // Text that does not decode counts as no identity, so load_machine_identity then replaces the
  // file with a new id.
  try {
    return deserialize_machine_identity(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string strip_local_suffixes(std::string name) {
  constexpr std::string_view suffix = ".local";
  // Repeats, so "mac.local.local" gives "mac"; ".local" alone gives an empty text, which
  // find_computer_name has to handle.
  while (name.size() >= suffix.size() && std::string_view(name).substr(name.size() - suffix.size()) == suffix)
    name.resize(name.size() - suffix.size());
  return name;
}

}  // namespace

MachineIdentity deserialize_machine_identity(std::string_view text) {
  return decode::decode_text<MachineIdentity>(text);
}

std::string serialize_machine_identity(const MachineIdentity& identity) { return dump_compact(identity.to_json()); }

std::filesystem::path machine_file_path(const std::filesystem::path& data_dir) {
  return data_dir / "sync" / "machine.json";
}

void write_machine_identity(const std::filesystem::path& data_dir, const MachineIdentity& identity) {
  const auto file = machine_file_path(data_dir);
  if (file.has_parent_path()) create_dirs(file.parent_path());
  write_file_atomic(file, dump_pretty(identity.to_json()));
}

std::string find_computer_name(const platform::ComputerNameSources& sources) {
  auto pretty = utf8_lossy(trim_white_space(sources.pretty_name()));
  if (!pretty.empty()) return pretty;
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    auto value = sources.environment(variable);
    if (!value) continue;
    auto trimmed = utf8_lossy(trim_white_space(*value));
    if (!trimmed.empty()) return trimmed;
  }
  auto host = strip_local_suffixes(utf8_lossy(trim_white_space(sources.host_name())));
  // A host name made only of ".local" parts leaves nothing to show.
  if (!host.empty()) return host;
  return "this machine";
}

MachineIdentity load_machine_identity(Core& core, const std::filesystem::path& data_dir) {
  // Held across the read and the write, so that two threads on a first run cannot each create an
  // id and return different ones.
  std::lock_guard lock(core.state<MachineIdentityLock>().mutex);
  if (auto stored = read_machine_identity(machine_file_path(data_dir))) return *stored;
  MachineIdentity fresh{new_uuid(), find_computer_name(core.computer_name()), now_iso(core)};
  write_machine_identity(data_dir, fresh);
  return fresh;
}

}  // namespace zelt::sync
