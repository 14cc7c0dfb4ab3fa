/*
 * Brings one pinned file into the runtime folder and adds its size to the install's done count. A
 * copy is hashed in memory before anything is written, a download while its pieces arrive. Both
 * write to a ".part" file beside the target and rename it only after the hash matched, so neither
 * puts unverified bytes under the final name. Failures leave as AppError with a sentence that
 * names the file.
 */
#include "commands/python/fetch_runtime_file.h"

#include <unistd.h>

#include <chrono>
#include <optional>

#include "commands/python/download_progress.h"
#include "commands/python/part_file.h"
#include "commands/python/runtime_dir.h"
#include "commands/python/runtime_file_name.h"
#include "commands/python/runtime_status.h"
#include "core/error.h"
#include "core/files.h"
#include "core/sha256.h"

namespace zelt::python {

namespace fs = std::filesystem;

namespace {

std::string digest_of(std::string_view bytes) {
  const auto d = sha256(bytes);
  return hex_lower(d.data(), d.size());
}

fs::path part_path(const fs::path& dir, const std::string& name) { return dir / (name + ".part"); }

// Streams the body into the partial file and hashes it as it arrives; the
// file is touched only once an accepted status is in.
void download_runtime_file(const std::string& name, const std::string& sha256, const fs::path& dir,
                           FetchContext& ctx) {
  const fs::path part = part_path(dir, name);
  // Works on a copy of the shared request: the callbacks set below capture this call's locals by
  // reference and must not stay behind in the context for the next file.
  platform::HttpRequest request = ctx.request;
  request.url = ctx.core.config().python.download_base + name;
  PartFile file;
  Sha256 hash;
  DownloadProgress progress;
  bool status_arrived = false;
  // A callback that cannot open or write the part file stores the failure here and returns false
  // to end the transfer. It is looked for both when `send` throws and when it returns, and goes
  // before the transport's own message, which would hide the cause.
  std::optional<AppError> file_failure;
  request.on_response = [&](long status, const platform::HttpHeaders&) {
    status_arrived = true;
    if (status >= 400 && status <= 599) return false;
    try {
      file.open(part);
    } catch (const AppError& e) {
      file_failure = e;
      return false;
    }
    return true;
  };
  request.on_body = [&](std::string_view piece) {
    hash.update(piece);
    try {
      file.write(piece);
    } catch (const AppError& e) {
      file_failure = e;
      return false;
    }
    add_done_bytes(ctx.core, piece.size());
    if (progress.add(piece.size())) emit_runtime_status(ctx.core, build_runtime_status(ctx.core));
    return true;
  };

  platform::HttpResponse response;
  try {
    response = ctx.core.http().send(request);
  } catch (const platform::HttpError& e) {
    if (file_failure) throw *file_failure;
    // Without a status the download never began; with one it broke off midway, and the sentence
    // says which.
    if (!status_arrived) throw AppError::other("could not download " + name + ": " + e.what());
    throw AppError::other("the download of " + name + " broke off: " + e.what());
  }
  if (file_failure) throw *file_failure;
  if (response.status >= 400 && response.status <= 599)
    throw AppError::other("could not download " + name + ": " + platform::http_status_text(response.status, request.url));
  // When no response callback opened the part file, an empty one is made here, so the steps below
  // have a file to close and rename. The hash still decides whether it is kept.
  if (!file.is_open()) file.open(part);
  file.sync_and_close();

  const auto d = hash.finish();
  if (hex_lower(d.data(), d.size()) != sha256) {
    ::unlink(part.c_str());
    throw AppError::other(name + " did not match its pinned hash and was not kept");
  }
  rename_into_place(part, dir / name);
}

}  // namespace

FetchContext install_fetch_context(Core& core) {
  platform::HttpRequest request;
  request.connect_timeout = std::chrono::seconds(20);
  request.timeout = std::chrono::seconds(600);
  request.stall_timeout = {};
  request.max_redirects = 10;
  return FetchContext{core, std::move(request)};
}

// Reads the whole file into memory and checks it before the part file is opened, so a missing or
// wrong source leaves the runtime folder untouched.
std::uint64_t copy_resource_runtime_file(const fs::path& own_copy, const fs::path& runtime_dir, const std::string& name,
                                         const std::string& sha256) {
  auto bytes = read_file(own_copy / name);
  if (!bytes) throw AppError::other("this copy of Zelt carries the Python runtime, but " + name + " is missing from it");
  if (digest_of(*bytes) != sha256)
    throw AppError::other(name +
                          " in the Python runtime this copy of Zelt carries does not match its pinned hash and was not used");
  const fs::path part = part_path(runtime_dir, name);
  PartFile file;
  file.open(part);
  file.write(*bytes);
  file.sync_and_close();
  rename_into_place(part, runtime_dir / name);
  return bytes->size();
}

void fetch_runtime_file(const std::string& name, const std::string& sha256, FetchContext& ctx) {
  // Checked before the name becomes part of a path or an address, since package names come out of
  // the lock file.
  if (!is_runtime_file_name(name)) throw AppError::other("not a runtime file name: " + name);
  Core& core = ctx.core;
  const fs::path dir = python_runtime_dir(core);

  // A file kept from an earlier attempt, when it is exactly the pinned one.
  const auto kept = core.run_blocking([&]() -> std::optional<std::uint64_t> {
    // A file with another hash is not deleted here; the rename at the end of a copy or download
    // replaces it.
    auto bytes = read_file(dir / name);
    if (bytes && digest_of(*bytes) == sha256) return bytes->size();
    return std::nullopt;
  });
  // Kept bytes count as done too, so a repeated install reports progress over all its files, not
  // just the new ones.
  if (kept) {
    add_done_bytes(core, *kept);
    return;
  }
  // With its own copy the application never downloads, even a file the copy lacks.
  if (auto own_copy = own_runtime_copy_dir(core)) {
    add_done_bytes(core, core.run_blocking([&] { return copy_resource_runtime_file(*own_copy, dir, name, sha256); }));
    return;
  }
  download_runtime_file(name, sha256, dir, ctx);
}

}  // namespace zelt::python
