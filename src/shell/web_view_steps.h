#pragma once
// The export's steps against a web view, run on the main thread: each starts
// WebKit's work and returns at once; WebKit's callback sends the one answer.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "core/one_answer.h"

namespace zelt::shell {

// Sends the script's value when it is a string, else nothing (an exception,
// another value, a view that went).
void evaluate_text_step(WebKitWebView* view, const std::string& script, std::shared_ptr<platform::OneAnswer> answer);

// Answers "loaded" once the view's current load has finished (or failed);
// to be called in the main-thread job that started the load.
void watch_load_step(WebKitWebView* view, std::shared_ptr<platform::OneAnswer> answer);

// Prints the page without a dialog to GTK's file printer as one PDF page
// exactly as tall as the document, and sends the file's bytes; a failed print
// or a missing file printer sends nothing.
void print_pdf_step(WebKitWebView* view, std::shared_ptr<platform::OneAnswer> answer);

}  // namespace zelt::shell
