#include "commands/identity.h"

#include <cstdlib>
#include <mutex>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/time.h"
#include "dispatch/decode.h"

namespace zelt {

namespace {

struct IdentityFileLock {
  std::mutex mutex;
};

struct StoredIdentity {
  std::string id;
  std::string created_at;
  ZELT_RECORD(StoredIdentity, ZELT_FIELD(id), ZELT_FIELD(created_at))
};

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

std::optional<StoredIdentity> read_stored(const std::filesystem::path& file) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  try {
    return decode::decode_text<StoredIdentity>(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string login_name() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const char* v = std::getenv(name);
    if (!v) continue;
    std::string t = trim(v);
    if (!t.empty()) return t;
  }
  return "you";
}

LocalIdentity load_or_create_identity(Core& core, const std::filesystem::path& data_dir) {
  const auto file = data_dir / "identity.json";
  // Two first calls at once must agree on one identity and not race on the
  // temporary file.
  std::lock_guard lock(core.state<IdentityFileLock>().mutex);
  auto stored = read_stored(file);
  if (!stored || trim(stored->id).empty()) {
    StoredIdentity fresh{new_uuid(), format_rfc3339(core.clock().now())};
    create_dirs(data_dir);
    write_file_atomic(file, dump_pretty(Json{{"id", fresh.id}, {"created_at", fresh.created_at}}));
    stored = fresh;
  }
  return LocalIdentity{stored->id, login_name(), stored->created_at};
}

namespace commands {

Json local_identity(CallContext& ctx) {
  auto dir = resolve_app_data_dir(ctx.core());
  return load_or_create_identity(ctx.core(), dir).to_json();
}

Json data_dir(CallContext& ctx) {
  std::filesystem::path dir;
  try {
    dir = ctx.core().paths().app_data_dir();
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  return Json(path_text(dir));
}

}  // namespace commands

}  // namespace zelt
