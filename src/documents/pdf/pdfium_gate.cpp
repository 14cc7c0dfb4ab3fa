/*
 * Creates the process's one gate on first use, thread-safely.
 */
#include "documents/pdf/pdfium_gate.h"

namespace zelt::documents {

PdfiumGate& process_pdfium_gate() {
  static PdfiumGate gate;
  return gate;
}

}  // namespace zelt::documents
