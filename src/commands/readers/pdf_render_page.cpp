/*
 * Resolves the path and the picture's width first, then renders the page as blocking work and
 * answers the picture as JSON.
 */
#include "commands/readers/pdf_render_page.h"

#include "core/blocking_work.h"
#include "commands/files/document_records.h"
#include "commands/readers/resource_folder.h"
#include "commands/readers/target_width.h"
#include "documents/app_data_path.h"
#include "documents/images/render_pdf_page.h"

namespace zelt::commands {

Json pdf_render_page(CallContext& ctx) {
  auto args = ctx.args<PdfRenderPageArgs>();
  Core& core = ctx.core();
  const auto file = documents::resolve_existing_app_data_path(core, args.path);
  const auto resources = command_resource_dir(core);
  // Without a width the page is 1200 wide; an asked 3000 becomes 2400 and an asked 800 stays.
  const std::uint32_t width = target_width(args.max_width, kPageRenderWidth);
  auto render = run_blocking_work(core, "Render task panicked", [&] {
    // Lives inside the work, so it is given up as soon as the page is rendered.
    auto pdfium = documents::pdfium_access(core);
    return documents::render_pdf_page(pdfium, resources, file, args.page, width);
  });
  return documents::to_json(render);
}

}  // namespace zelt::commands
