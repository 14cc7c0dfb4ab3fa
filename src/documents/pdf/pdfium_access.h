#pragma once
// What a PDFium user needs: the gate it holds, where the library was found and
// how to search, and the log for the fallback's warning. Production takes the
// process's gate and the core's found folder; a test may bring its own gate.
#include "core/config.h"
#include "core/core.h"
#include "core/log.h"
#include "documents/pdf/pdfium_gate.h"
#include "documents/pdf/pdfium_location.h"

namespace zelt::documents {

struct PdfiumAccess {
  PdfiumGate& gate;
  PdfiumFolderCell& folder;
  const PdfiumConfig& config;
  Logger& log;
};

PdfiumAccess pdfium_access(Core& core);

}  // namespace zelt::documents
