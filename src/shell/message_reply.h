#pragma once
// Answers to the command calls that the page's relay sends as script messages.
// The reply is held (one reference) until it is answered; the answer, one JSON
// text, is handed to the page on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "shell/event_sink.h"

namespace zelt::shell {

class PendingReply {
 public:
  // `context` is the one the message came in (its values go back through it).
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // On the main thread; a second answer is dropped.
  void answer(std::string text);
  // On the main thread: a reply without text (the answer reached the page otherwise).
  void answer_elsewhere();

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

// From any thread.
void reply_later(std::shared_ptr<PendingReply> reply, std::string text);

// From any thread, for a call of the front end in "main" made during `page_load`:
// an answer of 16 KB or more is run in the page's own world as a script (the
// fastest way there for large answers); a shorter one, or one for a page that
// is gone, or one whose text must stay a text, is sent as the reply.
void answer_in_page_later(std::shared_ptr<PendingReply> reply, std::string text,
                          std::shared_ptr<WindowEventSink> page, std::uint64_t page_load);

}  // namespace zelt::shell
