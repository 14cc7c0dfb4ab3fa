#pragma once
// This computer's own sync identity, independent of who is signed in: a random
// id that names it in every file it writes into a sync tree, and a name shown to
// the other members. Made once, kept in <data directory>/sync/machine.json.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"
#include "dispatch/decode.h"
#include "core/seams.h"

namespace zelt {
class Core;
}

namespace zelt::sync {

struct MachineIdentity {
  std::string id;          // random version-4 UUID
  std::string name;        // the computer's name when the identity was made
  std::string created_at;  // now_iso of that moment
  ZELT_RECORD(MachineIdentity, ZELT_FIELD(id), ZELT_FIELD(name), ZELT_FIELD(created_at))

  // Members id, name, created_at in this order.
  Json to_json() const { return Json{{"id", id}, {"name", name}, {"created_at", created_at}}; }
};

// Reads an identity object: the texts `id`, `name` and `created_at`, all
// required; other members ignored, a member given twice refused. Throws
// json::ParseError with the reader's message.
MachineIdentity deserialize_machine_identity(std::string_view text);

// The identity as one compact JSON object: id, name, created_at.
std::string serialize_machine_identity(const MachineIdentity& identity);

// <data directory>/sync/machine.json
std::filesystem::path machine_file_path(const std::filesystem::path& data_dir);

// Creates the sync folder when missing and writes the identity (two-blank
// indent, no final line break) through a temporary file and a rename, replacing
// any previous file. Throws AppError Io.
void write_machine_identity(const std::filesystem::path& data_dir, const MachineIdentity& identity);

// The identity from machine.json; when that file is absent, unreadable or not a
// valid identity, a new one is made, written and returned. Throws AppError Io
// when the new identity cannot be written. Creation is serialised per core, so
// two first uses at once agree on one id.
MachineIdentity load_machine_identity(Core& core, const std::filesystem::path& data_dir);

// The first non-blank of: the pretty name, COMPUTERNAME, HOSTNAME, the host name
// without its trailing ".local" parts; else "this machine".
std::string find_computer_name(const platform::ComputerNameSources& sources);

}  // namespace zelt::sync
