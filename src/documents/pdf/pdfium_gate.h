#pragma once
// PDFium keeps its state for the whole process, so only one user may have it
// bound at a time: every user holds the gate from binding until the library is
// shut down and unloaded. A holder that fails with anything but an AppError may
// have left PDFium half torn down; from then on the gate refuses every user.
#include <exception>
#include <mutex>
#include <utility>

#include "core/error.h"

namespace zelt::documents {

class PdfiumGate {
 public:
  // Runs `work` holding the gate. Throws AppError Other "pdfium gate poisoned"
  // once a holder ended by another exception (which is passed on).
  template <class F>
  auto run(F&& work) -> decltype(work()) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw AppError::other("pdfium gate poisoned");
    try {
      return std::forward<F>(work)();
    } catch (const AppError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
};

// The one gate of the process (PDFium's state is the process's, not a core's).
PdfiumGate& process_pdfium_gate();

}  // namespace zelt::documents
