/*
 * Resolves the path and the picture's width first, then renders the referenced picture as blocking
 * work and answers it as JSON.
 */
#include "commands/readers/render_doc_image.h"

#include "core/blocking_work.h"
#include "commands/files/document_records.h"
#include "commands/readers/resource_folder.h"
#include "commands/readers/target_width.h"
#include "documents/app_data_path.h"
#include "documents/images/render_document_image.h"

namespace zelt::commands {

Json render_doc_image(CallContext& ctx) {
  auto args = ctx.args<RenderDocImageArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  const auto resources = command_resource_dir(core);
  // Without a width the picture gets 1050; an asked 5000 becomes 2400, and small values pass
  // unchanged.
  const std::uint32_t width = target_width(args.max_width, kDocImageWidth);
  auto image = run_blocking_work(core, "Image task panicked", [&] {
    // Declared in the work, so it is gone before the picture is turned into JSON.
    auto pdfium = documents::pdfium_access(core);
    return documents::render_document_image(pdfium, resources, file, args.image_ref, width);
  });
  return documents::to_json(image);
}

}  // namespace zelt::commands
