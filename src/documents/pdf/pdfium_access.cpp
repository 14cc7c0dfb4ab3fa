/*
 * Bundles the process-wide gate with one core's folder cell, settings and log.
 */
#include "documents/pdf/pdfium_access.h"

namespace zelt::documents {

PdfiumAccess pdfium_access(Core& core) {
  return PdfiumAccess{process_pdfium_gate(), core.state<PdfiumFolderCell>(), core.config().pdfium, core.log()};
}

}  // namespace zelt::documents
