#pragma once
// Web-view work for the PDF export: open a hidden window, run a step against
// its view on the main thread, close it. Each step answers once over its own
// channel, which the caller waits on with its own time limit; no step waits.
// The shell's hidden windows offer it; a process without a window has none.
#include <memory>
#include <string>
#include <string_view>

#include "core/hidden_windows.h"
#include "core/one_answer.h"

namespace zelt::platform {

inline constexpr std::string_view kNoWindow = "there is no window in this process";

// Operations are called from worker threads, never from the main thread.
class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // Opens the window and returns once it exists; throws std::runtime_error
  // with the shell's sentence.
  virtual void open_view(HiddenWindowSpec spec) = 0;
  // Evaluates the script in the window's page; the answer is its value when
  // that is a string, else nothing (also for an exception or a gone view).
  // Throws std::runtime_error when the step cannot be sent.
  virtual std::shared_ptr<OneAnswer> evaluate_text(const std::string& label, std::string script) = 0;
  // Prints the whole page as one PDF page exactly as tall as the document;
  // the answer is the file's bytes, or nothing.
  virtual std::shared_ptr<OneAnswer> page_pdf(const std::string& label) = 0;
  // Asks the window to close; an unknown label is ignored.
  virtual void close_view(const std::string& label) = 0;
};

// The web-view host behind a process's hidden windows, or null.
inline WebViewHost* web_view_host_of(HiddenWindows& windows) { return dynamic_cast<WebViewHost*>(&windows); }

}  // namespace zelt::platform
