/*
 * Turns a status, headers and an in-memory body into WebKit's answer to a custom-scheme request. A
 * PendingRequest keeps a reference to the request while the answer is made, on whatever thread
 * that happens. finish_later then queues the finishing on the main thread, where finish_request
 * wraps the body in a stream and hands it to WebKit.
 */
#include "shell/scheme_response.h"

#include <libsoup/soup.h>

#include <memory>

#include "shell/main_queue.h"

namespace zelt::shell {

PendingRequest::PendingRequest(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

PendingRequest::~PendingRequest() {
  // The last reference may be dropped on any thread; WebKit objects are released on the main thread.
  WebKitURISchemeRequest* r = request_;
  on_main([r] { g_object_unref(r); });
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  // The stream does not copy the bytes, so the body moves to the heap and its release is tied to
  // the stream object instead of this call.
  auto* bytes = new std::string(std::move(response.body));
  GInputStream* stream = g_memory_input_stream_new_from_data(
      bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {});
  // The string lives as long as the stream.
  g_object_set_data_full(G_OBJECT(stream), "zelt-body", bytes, [](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(response.status), nullptr);
  if (!response.headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(r, headers);  // takes ownership
    // Header names compare without regard to case; if the type is given twice, the last one
    // counts.
    for (const auto& [name, value] : response.headers)
      if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
        webkit_uri_scheme_response_set_content_type(r, value.c_str());
  }
  webkit_uri_scheme_request_finish_with_response(request, r);
  g_object_unref(r);
  g_object_unref(stream);
}

void finish_later(std::shared_ptr<PendingRequest> request, SchemeResponse response) {
  // Captures of this lambda are const, so the response sits behind a pointer it can still be moved
  // out of.
  auto shared = std::make_shared<SchemeResponse>(std::move(response));
  on_main([request, shared] { finish_request(request->get(), std::move(*shared)); });
}

}  // namespace zelt::shell
