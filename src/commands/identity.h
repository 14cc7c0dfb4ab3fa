#pragma once
// This installation's identity (identity.json) and the data directory.
#include <filesystem>
#include <string>

#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt {

struct LocalIdentity {
  std::string id;
  std::string login;
  std::string created_at;
  Json to_json() const { return Json{{"id", id}, {"login", login}, {"created_at", created_at}}; }
};

// Reads identity.json, or makes and writes a new identity when it is missing,
// damaged or has a blank id. Throws AppError Io when a new one cannot be written.
LocalIdentity load_or_create_identity(Core& core, const std::filesystem::path& data_dir);
// The first of USER, USERNAME, LOGNAME that is set and not blank, trimmed; else "you".
std::string login_name();

namespace commands {
Json local_identity(CallContext& ctx);
Json data_dir(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
