/*
 * Holds the first close request while an asynchronous script asks the page whether it may go. The
 * page's answer and a repeating timer both lead to finish(), and whichever comes first decides. A
 * yes leaves the gate agreed and repeats the close, which then passes; a no returns it to idle, so
 * the next request asks afresh.
 */
#include "shell/page_close.h"

#include <string>

#include "shell/script_dialogs.h"

namespace zelt::shell {

PageCloseGate::~PageCloseGate() {
  if (silence_timer_) g_source_remove(silence_timer_);
  if (asking_) {
    g_cancellable_cancel(asking_);
    g_object_unref(asking_);
  }
}

bool PageCloseGate::hold(WebKitWebView* view, std::function<void()> close_again) {
  if (stage_ == Stage::agreed) return false;
  // A repeated request while the page is asked is held too, and its callback is dropped in favour
  // of the first.
  if (stage_ == Stage::asking) return true;
  if (!view) return false;
  stage_ = Stage::asking;
  close_again_ = std::move(close_again);
  asking_ = g_cancellable_new();
  // Only a strict false keeps the window: a page without the hook, or a hook returning nothing,
  // lets it close.
  const std::string body = std::string("const save = window[") + '"' + kBeforeCloseHook + '"' +
                           "]; return typeof save === 'function' ? (await save()) !== false : true;";
  webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr,
                                                 nullptr, asking_, &PageCloseGate::on_answer, this);
  silence_timer_ = g_timeout_add(kPageAnswerLimitMs, &PageCloseGate::on_silence, this);
  return true;
}

void PageCloseGate::on_answer(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  // A page that failed to answer does not keep the window open.
  const bool may_close = !value || !jsc_value_is_boolean(value) || jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  // A cancelled call still ends here, possibly after the gate is gone, so self must not be touched
  // then.
  if (!cancelled) static_cast<PageCloseGate*>(self)->finish(may_close);
}

gboolean PageCloseGate::on_silence(gpointer self) {
  // The person is answering the page's question: that takes as long as it takes.
  if (script_question_showing()) return G_SOURCE_CONTINUE;
  auto* gate = static_cast<PageCloseGate*>(self);
  // Cleared first, or finish() would remove the source that the return value below already ends.
  gate->silence_timer_ = 0;
  gate->finish(true);
  return G_SOURCE_REMOVE;
}

void PageCloseGate::finish(bool may_close) {
  if (stage_ != Stage::asking) return;
  if (silence_timer_) {
    g_source_remove(silence_timer_);
    silence_timer_ = 0;
  }
  if (asking_) {
    g_cancellable_cancel(asking_);
    g_object_unref(asking_);
    asking_ = nullptr;
  }
  stage_ = may_close ? Stage::agreed : Stage::idle;
  // Moved out before the call, because closing again can re-enter hold(), which by now finds the
  // stage agreed.
  auto close_again = std::move(close_again_);
  close_again_ = nullptr;
  if (may_close && close_again) close_again();
}

}  // namespace zelt::shell
