// Saving, registering and deleting an attachment's files.
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "commands/attachments/attachment_commands.h"
#include "commands/attachments/attachment_folder.h"
#include "commands/attachments/attachment_records.h"
#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"

namespace zelt::commands {

using namespace attachments;

namespace {

Json stored_attachment(const std::filesystem::path& file, std::uint64_t size) {
  return Json{{"storage_path", path_text(file)}, {"size_bytes", size}};
}

// The size of the file itself; a link at its name is not followed.
std::uint64_t own_file_size(const std::filesystem::path& file) {
  // The link refusal and the measuring share one descriptor, so the size belongs to the very file
  // that was opened.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw AppError::io_errno(errno);
  struct stat st {};
  const int rc = ::fstat(fd, &st);
  // Saved before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw AppError::io_errno(err);
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

Json attachment_save(CallContext& ctx) {
  auto args = ctx.args<AttachmentSaveArgs>();
  Core& core = ctx.core();
  // Checked before the folder is resolved, as resolving creates it: a bad name or bad Base64
  // leaves no folder behind.
  check_attachment_filename(args.filename);
  // Nothing is written before the whole text has decoded.
  const Base64Decoding decoded = base64_decode_checked(args.data_base64);
  // The test is for a missing result, not for a length of zero; `problem` then says what was wrong
  // with the text.
  if (!decoded.bytes) throw AppError::other(fmt::format("Invalid base64: {}", decoded.problem));
  const auto file = resolve_attachment_dir(core, args.session_id, args.id) / args.filename;
  // An existing file of this name is overwritten, but a link there is refused, so the bytes cannot
  // land in a file elsewhere.
  write_file_truncating(file, *decoded.bytes, FinalLink::Refuse);
  core.log().info(kAttachmentsLogTarget, "[attachment_save] session={} id={} filename={} bytes={}", args.session_id,
                  args.id, args.filename, decoded.bytes->size());
  return stored_attachment(file, decoded.bytes->size());
}

Json attachment_register(CallContext& ctx) {
  auto args = ctx.args<AttachmentRegisterArgs>();
  Core& core = ctx.core();
  check_attachment_filename(args.filename);
  // The folder is created if absent, so an unknown id gets past this step and is answered by the
  // missing-file test below.
  const auto file = resolve_attachment_dir(core, args.session_id, args.id) / args.filename;
  std::error_code ec;
  // Looks at the name itself: a dangling link counts as present and then fails in own_file_size
  // with an Io error.
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
    throw AppError::other("Attachment file not found \u2014 write it before registering");
  const std::uint64_t size = own_file_size(file);
  core.log().info(kAttachmentsLogTarget, "[attachment_register] session={} id={} filename={} bytes={}",
                  args.session_id, args.id, args.filename, size);
  return stored_attachment(file, size);
}

Json attachment_delete(CallContext& ctx) {
  auto args = ctx.args<AttachmentDeleteArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  // The path is built by hand because resolve_attachment_dir would create the folder about to be
  // deleted, so the id rules must be applied here as well. Without them an id of "." would aim at
  // the whole session's folder.
  if (!is_attachment_id(args.session_id) || !is_attachment_id(args.id)) throw AppError::other("Invalid id");
  const auto folder = data_dir / kAttachmentsFolder / args.session_id / args.id;
  std::error_code ec;
  // A folder already gone counts as deleted, so the call can be repeated.
  if (std::filesystem::symlink_status(folder, ec).type() == std::filesystem::file_type::not_found) return nullptr;
  // A link at the folder's place goes itself; what it points to stays.
  std::filesystem::remove_all(folder, ec);
  if (ec) throw AppError::io_errno(ec.value());
  core.log().info(kAttachmentsLogTarget, "[attachment_delete] session={} id={}", args.session_id, args.id);
  return nullptr;
}

}  // namespace zelt::commands
