// An attachment through MinerU: its Markdown as "extracted.md" and the
// pictures it links to under "images", beside it, so the links stay valid.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "commands/attachments/attachment_commands.h"
#include "commands/attachments/attachment_folder.h"
#include "commands/attachments/attachment_records.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "documents/mineru/run_mineru.h"
#include "documents/native_open.h"

namespace zelt::commands {

using namespace attachments;
namespace fs = std::filesystem;

namespace {

// The attachment's own file, never one a link at its name leads to.
void check_not_a_link(const fs::path& file) {
  // O_NOFOLLOW makes the open fail when the last path component is a link; links among the parent
  // folders are still followed. The open also shows that the file can be read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw AppError::io_errno(errno);
  ::close(fd);
}

// The answer points only into the attachment's folder: the tool's own folder
// goes once its files are copied, whatever happens on the way.
struct ToolFolderRemoval {
  // An empty path means there is no folder to remove.
  fs::path folder;
  ~ToolFolderRemoval() {
    // The error_code form keeps a failed removal from throwing out of a destructor, which may be
    // running while another exception unwinds.
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// Keeps the last path component: "/tmp/out/fig1.png" gives "fig1.png". A path ending in a slash
// has none, and a name that is not UTF-8 could not go into the JSON answer, so both become
// "image.png".
std::string image_name(const std::string& path) {
  const std::string name = fs::path(path).filename().native();
  if (name.empty() || !is_valid_utf8(name)) return "image.png";
  return name;
}

// The name gets joined to the images folder, so a separator or ".." could lead out of it. The dots
// are looked for anywhere, which refuses "a..b.png" too.
bool is_plain_image_name(std::string_view name) {
  return name.find("..") == std::string_view::npos && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

Json attachment_extract(CallContext& ctx) {
  auto args = ctx.args<AttachmentExtractArgs>();
  Core& core = ctx.core();
  check_attachment_filename(args.filename);
  const auto folder = resolve_attachment_dir(core, args.session_id, args.id);
  const auto file = folder / args.filename;
  std::error_code ec;
  // symlink_status looks at the name itself, so a dangling link counts as present here and is then
  // refused by check_not_a_link.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found)
    throw AppError::other(fmt::format("Attachment file not found: {}", path_text(file)));
  check_not_a_link(file);
  const std::string ext = documents::open_extension(file);
  core.log().info(kAttachmentsLogTarget, "[attachment_extract] START session={} id={} ext={}", args.session_id,
                  args.id, ext);

  documents::MineruExtraction run = core.run_blocking([&] { return documents::run_mineru(core, file, ext); });
  // Set up as soon as the run returns, so a throw while writing the text or creating the images
  // folder still removes the tool's folder. The pictures are copied from there, so it has to last
  // until the function ends.
  ToolFolderRemoval removal{run.output_folder};
  const documents::ExtractedText& extracted = run.extracted;

  const auto markdown_path = folder / "extracted.md";
  write_file_truncating(markdown_path, extracted.text, FinalLink::Follow);
  const auto images = folder / "images";
  create_dirs(images);
  // Holds just the names that were copied, so the page is not told of a picture that was skipped.
  std::vector<std::string> names;
  for (const auto& image : extracted.images) {
    const std::string name = image_name(image.path);
    if (!is_plain_image_name(name)) continue;
    const auto target = images / name;
    std::error_code copy_ec;
    // A repeated extraction replaces pictures of the same name. A failed copy costs that one
    // picture: it is logged and left out, and the text is still delivered.
    fs::copy_file(image.path, target, fs::copy_options::overwrite_existing, copy_ec);
    if (copy_ec) {
      core.log().warn(kAttachmentsLogTarget, "[attachment_extract] failed to copy image {} -> {}: {}", image.path,
                      path_text(target), AppError::io_errno(copy_ec.value()).message());
      continue;
    }
    names.push_back(name);
  }
  // This counts bytes, not characters: an "é" in UTF-8 adds 2.
  const auto markdown_chars = static_cast<std::uint32_t>(extracted.text.size());
  const auto page_count = static_cast<std::uint32_t>(extracted.pages);
  core.log().info(kAttachmentsLogTarget,
                  "[attachment_extract] DONE session={} id={} markdown_chars={} images={} pages={}", args.session_id,
                  args.id, markdown_chars, names.size(), page_count);
  return Json{{"markdown_path", path_text(markdown_path)},
              {"image_filenames", names},
              {"markdown_chars", markdown_chars},
              {"page_count", page_count}};
}

}  // namespace zelt::commands
