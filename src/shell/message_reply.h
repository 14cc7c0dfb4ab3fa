#pragma once
// Answers to the command calls that the page's relay sends as script messages.
// The reply is held (one reference) until it is answered and let go of then,
// on the main thread, so that the last owner, on whatever thread, has nothing
// to send back there; the answer, one JSON text, is handed to the page on the
// main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  void release();  // once answered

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

// The answers to the several calls of one message. No answer waits for
// another: those ready when the main loop first turns to them go back
// together as the reply, [[id, ok, value], ...]; any that comes later, and any
// of 16 KB or more, is run in the page as a script, one script for those that
// come in before the main loop turns to them. Without a page (a caller
// that is not the front end of "main") the reply waits for all of them.
class BatchReply : public std::enable_shared_from_this<BatchReply> {
 public:
  BatchReply(std::shared_ptr<PendingReply> reply, std::size_t calls, std::shared_ptr<WindowEventSink> page,
             std::uint64_t page_load);
  // From any thread: one call's answer text, [id, ok, value].
  void add(std::string text);

 private:
  void send_ready();   // main thread
  void run_scripts();  // main thread

  std::shared_ptr<PendingReply> reply_;
  const std::size_t calls_;
  std::shared_ptr<WindowEventSink> page_;
  const std::uint64_t page_load_;
  std::mutex mutex_;
  std::vector<std::string> ready_;
  std::size_t received_ = 0;
  bool scheduled_ = false;  // the reply is on its way to the main loop
  bool replied_ = false;
  std::string scripts_;             // answers as scripts, not run yet
  bool scripts_scheduled_ = false;  // they are on their way to the main loop
};

}  // namespace zelt::shell
