// Reading an attachment back: its own file, or an extraction artefact inside its folder.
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

Json attachment_content(std::string_view bytes) { return Json{{"data_base64", base64_encode(bytes)}}; }

// Resolves every link in the path, which must exist; a failure becomes an Io error.
std::filesystem::path canonical_or_throw(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  if (ec) throw AppError::io_errno(ec.value());
  return canonical;
}

}  // namespace

Json attachment_read_base64(CallContext& ctx) {
  auto args = ctx.args<AttachmentReadArgs>();
  check_attachment_filename(args.filename);
  // The checked filename holds no separator, so the join stays directly inside the attachment's
  // folder.
  const auto file = resolve_attachment_dir(ctx.core(), args.session_id, args.id) / args.filename;
  return attachment_content(read_attachment_file(file));
}

Json attachment_read_relative(CallContext& ctx) {
  auto args = ctx.args<AttachmentReadRelativeArgs>();
  const std::string& relative = args.relative_path;
  // Joining an absolute path with `/` would replace the folder altogether, hence the test for a
  // leading slash. Like the filename rule, this refuses ".." anywhere in the text, even in
  // "a..b.md".
  if (relative.find("..") != std::string::npos || relative.starts_with('/') || relative.starts_with('\\'))
    throw AppError::other("Invalid relative_path");
  const auto folder = resolve_attachment_dir(ctx.core(), args.session_id, args.id);
  const auto joined = folder / relative;
  std::error_code ec;
  // exists follows links and gives false on an error, so a dangling link is also answered as not
  // found.
  if (!std::filesystem::exists(joined, ec))
    throw AppError::not_found(fmt::format("attachment artifact: {}", relative));
  // Both sides are resolved before they are compared: if the data directory is itself reached
  // through a link, a resolved file would not appear to lie within the unresolved folder.
  const auto canonical_folder = canonical_or_throw(folder);
  const auto canonical = canonical_or_throw(joined);
  // A link inside the folder that points outside gets past the text test but resolves elsewhere
  // and is refused here. A link to another file within the folder is allowed.
  if (!path_is_within(canonical, canonical_folder)) throw AppError::other("Path escapes attachment directory");
  return attachment_content(read_file_or_throw(canonical));
}

}  // namespace zelt::commands
