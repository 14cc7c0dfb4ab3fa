/*
 * Answers the page's requests on single files of the application-data directory. Hashing, reading,
 * deleting and opening first turn the given path into a checked file with
 * resolve_existing_app_data_path and then work on that result, not on the text received. Saving
 * names a folder and a filename instead, and save_app_data_file decides where the bytes land.
 */
#include "commands/files/app_data_files.h"

#include <unistd.h>

#include <cerrno>
#include <exception>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "commands/files/bytes_data_field.h"
#include "commands/files/file_records.h"
#include "core/error.h"
#include "core/files.h"
#include "documents/app_data_path.h"
#include "documents/app_data_save.h"
#include "documents/file_digest.h"
#include "documents/native_open.h"

namespace zelt::commands {

Json file_hash(CallContext& ctx) {
  auto args = ctx.args<FileHashArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  // Runs through run_blocking_work because digesting takes longer the larger the file is.
  auto digest = run_blocking_work(core, "Hash task panicked", [&] { return documents::digest_file(file); });
  return Json{{"sha256", digest.sha256}, {"size", digest.size}};
}

Json file_read(CallContext& ctx) {
  auto args = ctx.args<FileReadArgs>();
  const auto file = documents::resolve_existing_app_data_path(ctx.core(), args.path);
  const std::string bytes = read_file_or_throw(file);
  Json out = Json::object();
  write_bytes_data_field(out, bytes);
  // Counted from the bytes just read, so it matches the length of "data" even if the file changes
  // on disk meanwhile.
  out["size"] = static_cast<std::uint64_t>(bytes.size());
  return out;
}

Json file_save(CallContext& ctx) {
  auto args = ctx.args<FileSaveArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  // A view into args.data, not a copy: args has to outlive the save.
  const std::string_view bytes(reinterpret_cast<const char*>(args.data.data()), args.data.size());
  const auto written = documents::save_app_data_file(data_dir, args.subdir, args.filename, bytes);
  const std::string path = path_text(written);
  core.log().debug(kFilesLogTarget, "file_save: {}", path);
  return Json{{"path", path}};
}

Json file_delete(CallContext& ctx) {
  auto args = ctx.args<FileDeleteArgs>();
  Core& core = ctx.core();
  // The guard resolved links: what goes is the file a link inside points to.
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  // errno is read at once, before another call can overwrite it.
  if (::unlink(file.c_str()) != 0) throw AppError::io_errno(errno);
  core.log().debug(kFilesLogTarget, "file_delete: {}", args.path);
  return nullptr;
}

Json file_open_native(CallContext& ctx) {
  auto args = ctx.args<FileOpenArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  // Taken from the resolved file, not from args.path: a link a.txt that leads to b.sh is judged as
  // "sh".
  const std::string extension = documents::open_extension(file);
  if (!documents::is_openable_extension(extension))
    throw AppError::other(fmt::format("Refusing to open unsupported file type: .{}", extension));
  // Whatever the opener throws as a std::exception reaches the page as one Other error with this
  // prefix.
  try {
    core.file_opener().open(file, extension);
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("Failed to open file: {}", e.what()));
  }
  return nullptr;
}

}  // namespace zelt::commands
