#include "shell/message_reply.h"

#include "shell/bridge_script.h"
#include "shell/main_queue.h"

namespace zelt::shell {

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

PendingReply::~PendingReply() {
  // An answered reply let go of its WebKit objects then. Otherwise the last
  // reference may be dropped on any thread; they are released on the main thread.
  if (answered_) return;
  WebKitScriptMessageReply* r = reply_;
  JSCContext* c = context_;
  on_main([r, c] {
    webkit_script_message_reply_unref(r);
    g_object_unref(c);
  });
}

void PendingReply::release() {
  answered_ = true;
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
  reply_ = nullptr;
  context_ = nullptr;
}

void PendingReply::answer(std::string text) {
  if (answered_) return;
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  release();
}

void PendingReply::answer_elsewhere() {
  if (answered_) return;
  JSCValue* value = jsc_value_new_null(context_);
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  release();
}

namespace {

// A short answer is quicker as (part of) the one reply message than as a script.
constexpr std::size_t kScriptFromBytes = 16 * 1024;

// The script that hands an answer text to the page; one whose text must stay a
// text is handed over as a string the page parses.
std::string script_of_answer(const std::string& text) {
  if (auto script = answer_script(text)) return *script;
  return "window.__ZELT_IPC__.answer(JSON.parse(" + dump_ascii(Json(text)) + "));";
}

}  // namespace

void answer_in_page_later(std::shared_ptr<PendingReply> reply, std::string text,
                          std::shared_ptr<WindowEventSink> page, std::uint64_t page_load) {
  if (text.size() < kScriptFromBytes) {
    reply_later(std::move(reply), std::move(text));
    return;
  }
  // Made here, off the main thread, as the text is.
  auto script = std::make_shared<std::optional<std::string>>(answer_script(text));
  auto shared = std::make_shared<std::string>(std::move(text));
  on_main([reply, shared, script, page, page_load] {
    // The reply goes without text only once the page has run the answer; a
    // script that did not run leaves the text to the reply.
    auto ran = [reply, shared](bool whole) {
      if (whole) reply->answer_elsewhere();
      else reply->answer(std::move(*shared));
    };
    if (!*script || !page->run_in_page(**script, page_load, ran)) reply->answer(std::move(*shared));
  });
}

void reply_later(std::shared_ptr<PendingReply> reply, std::string text) {
  auto shared = std::make_shared<std::string>(std::move(text));
  on_main([reply, shared] { reply->answer(std::move(*shared)); });
}

BatchReply::BatchReply(std::shared_ptr<PendingReply> reply, std::size_t calls, std::shared_ptr<WindowEventSink> page,
                       std::uint64_t page_load)
    : reply_(std::move(reply)), calls_(calls), page_(std::move(page)), page_load_(page_load) {}

void BatchReply::add(std::string text) {
  bool to_reply = false;
  bool flush = false;
  {
    std::lock_guard lock(mutex_);
    ++received_;
    // Until the reply has gone a short answer joins it; after it, or for a
    // large answer, a script is the way (and the quicker one).
    to_reply = !page_ || (!replied_ && text.size() < kScriptFromBytes);
    if (to_reply) ready_.push_back(std::move(text));
    const bool due = page_ ? !ready_.empty() || received_ == calls_ : received_ == calls_;
    if (due && !scheduled_) scheduled_ = flush = true;
  }
  if (!to_reply) {
    // Made here, off the main thread; those made before the main loop turns
    // to them run there as one script.
    std::string script = script_of_answer(text);
    bool run = false;
    {
      std::lock_guard lock(mutex_);
      scripts_ += script;
      if (!scripts_scheduled_) scripts_scheduled_ = run = true;
    }
    if (run) on_main([self = shared_from_this()] { self->run_scripts(); });
  }
  if (flush) on_main([self = shared_from_this()] { self->send_ready(); });
}

void BatchReply::run_scripts() {
  std::string scripts;
  {
    std::lock_guard lock(mutex_);
    scripts.swap(scripts_);
    scripts_scheduled_ = false;
  }
  page_->run_in_page(scripts, page_load_);
}

void BatchReply::send_ready() {
  std::vector<std::string> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(ready_);
    replied_ = true;
  }
  reply_->answer(answers_text(ready));
}

}  // namespace zelt::shell
