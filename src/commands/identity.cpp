/*
 * Gives this installation a lasting id, kept in identity.json, and tells where the data directory
 * is. The id and its creation time come from the file, or are made and written when it holds
 * nothing usable. The login name is not stored: it is looked up in the environment on each call
 * and may change while the id stays.
 */
#include "commands/identity.h"

#include <cstdlib>
#include <mutex>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/time.h"
#include "core/utf8_text.h"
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

// No text and text that does not decode both come back as nullopt, so the caller handles damage
// like a first run.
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
    // A value that is not UTF-8 text counts as not set.
    if (!v || !is_valid_utf8(v)) continue;
    // With USER set to two blanks and USERNAME to " dev ", the first trims to nothing and is
    // passed over, and the result is "dev".
    std::string_view t = trim_white_space(v);
    if (!t.empty()) return std::string(t);
  }
  return "you";
}

LocalIdentity load_or_create_identity(Core& core, const std::filesystem::path& data_dir) {
  const auto file = data_dir / "identity.json";
  // Two first calls at once must agree on one identity and not race on the
  // temporary file.
  std::lock_guard lock(core.state<IdentityFileLock>().mutex);
  auto stored = read_stored(file);
  if (!stored || trim_white_space(stored->id).empty()) {
    StoredIdentity fresh{new_uuid(), format_rfc3339(core.clock().now())};
    create_dirs(data_dir);
    // Written before the identity is returned: if this throws, no caller has received an id that
    // the next call would not find.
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
