#pragma once
// Answers to the command calls that the page's relay sends as script messages.
// The reply is held (one reference) until it is answered; the answer, one JSON
// text, is handed to the page on the main thread.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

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

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

// From any thread.
void reply_later(std::shared_ptr<PendingReply> reply, std::string text);

}  // namespace zelt::shell
