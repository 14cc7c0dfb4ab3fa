#include "platform/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "core/build_stamp.h"
#include "core/url.h"
#include "core/utf8_text.h"
#include "platform/curl_failures.h"
#include "platform/curl_transfer.h"

namespace zelt::platform {

namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpRequest* request;
  HttpResponse* response;
  CURL* curl = nullptr;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  bool too_large = false;
  bool stopped = false;
  // The silent-stretch limit: when the last byte came (or the request went),
  // how much had moved then, and whether the limit ran out.
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  curl_off_t moved = 0;
  bool stalled = false;
  // The final answer's status and headers went to `on_response`; refused: it
  // declined the body.
  bool response_told = false;
  bool refused = false;
  // Set once the body starts: the next address when this answer is a
  // redirect that will be followed (its body is then dropped).
  std::optional<std::optional<std::string>> next_url;
};

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(const std::string& a, const std::string& b) {
  auto pa = parse_url(a);
  auto pb = parse_url(b);
  return pa && pb && pa->scheme == pb->scheme && pa->host && pb->host && *pa->host == *pb->host &&
         pa->port == pb->port;
}

// The address a same-origin redirect of this answer leads to, if it is one.
std::optional<std::string> followed_redirect(CURL* c, const HttpRequest& request, const std::string& url) {
  if (request.redirects != Redirects::SameOrigin) return std::nullopt;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (!is_redirect_status(status)) return std::nullopt;
  char* location = nullptr;
  curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
  if (!location || !same_origin(url, location)) return std::nullopt;
  return std::string(location);
}

bool has_header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (k == name) return true;
  return false;
}

// Whether the answer whose headers are complete is the one the caller gets,
// not a step that libcurl or our own loop follows.
bool is_final_answer(const Transfer& t) {
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return false;
  const auto& req = *t.request;
  if (req.redirects == Redirects::Follow)
    return !(status >= 300 && status < 400 && has_header(t.response->headers, "location"));
  // Whether our own loop follows this redirect is known only once libcurl has
  // read the address (at the body or the end): the answer is told then.
  if (req.redirects == Redirects::SameOrigin)
    return !(is_redirect_status(status) && has_header(t.response->headers, "location"));
  return true;
}

// Hands the final status and headers to the caller once; false when it refused the body.
bool tell_response(Transfer& t) {
  if (t.response_told || !t.request->on_response) return true;
  t.response_told = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (t.request->on_response(status, t.response->headers)) return true;
  t.refused = true;
  return false;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->last_activity = std::chrono::steady_clock::now();
  std::string_view line(data, size * count);
  // A new status line (after a redirect or a 100 Continue) starts a new header list.
  if (line.rfind("HTTP/", 0) == 0) {
    t->response->headers.clear();
    return size * count;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    // The blank line that ends a header block.
    if (line.find_first_not_of("\r\n") == std::string_view::npos && is_final_answer(*t) && !tell_response(*t))
      return 0;
    return size * count;
  }
  auto trim = [](std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
  };
  t->response->headers.emplace_back(ascii_lower(trim(line.substr(0, colon))),
                                    std::string(trim(line.substr(colon + 1))));
  return size * count;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->last_activity = std::chrono::steady_clock::now();
  std::size_t n = size * count;
  const auto& req = *t->request;
  if (!t->next_url) {
    char* url = nullptr;
    curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url);
    t->next_url = followed_redirect(t->curl, req, url ? url : "");
  }
  if (*t->next_url) return n;
  if (!tell_response(*t)) return 0;
  if (req.max_body_bytes && t->received + n > req.max_body_bytes) {
    t->too_large = true;
    return 0;
  }
  t->received += n;
  if (req.on_body) {
    if (!req.on_body(std::string_view(data, n))) {
      t->stopped = true;
      return 0;
    }
  } else {
    t->response->body.append(data, n);
  }
  if (req.on_progress) req.on_progress(t->received, t->total);
  return n;
}

// libcurl calls this at least once a second, data or not. The silent-stretch
// limit is measured here as the time since anything last moved: libcurl's own
// low-speed limit takes an average, and would cut off a server that is slow
// but never silent for long.
int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (dltotal > 0) t->total = static_cast<std::uint64_t>(dltotal);
  const auto now = std::chrono::steady_clock::now();
  if (dlnow + ulnow != t->moved) {
    t->moved = dlnow + ulnow;
    t->last_activity = now;
  }
  const auto limit = t->request->stall_timeout;
  if (limit.count() > 0 && now - t->last_activity > limit) {
    t->stalled = true;
    return 1;
  }
  return 0;
}

struct EasyHandle {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~EasyHandle() {
    if (headers) curl_slist_free_all(headers);
    if (curl) curl_easy_cleanup(curl);
  }
};

}  // namespace

namespace {

struct Exchange {
  HttpResponse response;
  // The next address of a same-origin redirect to follow.
  std::optional<std::string> next_url;
};

// One request and its answer, with `method`, `url` and `body` in place of the request's.
Exchange perform(const HttpRequest& request, const std::string& method, const std::string& url,
                 const std::string& body) {
  EasyHandle h;
  if (!h.curl) throw HttpError("the HTTP client could not be started");
  Exchange exchange;
  HttpResponse& response = exchange.response;
  Transfer transfer{&request, &response, h.curl};
  char error[CURL_ERROR_SIZE] = {0};

  CURL* c = h.curl;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  if (request.redirects == Redirects::Follow) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
    // A redirect must not lead an https exchange (or a local one) onto plain http.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  } else {
    // libcurl would pass custom headers, and after a 307 or 308 the body, to
    // whatever host a redirect names: the redirects of such requests are ours.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  }
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
  // This computer is never reached through a proxy; the user's own exceptions stay.
  std::string no_proxy = "localhost,127.0.0.0/8,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v) {
      no_proxy += ",";
      no_proxy += v;
      break;
    }
  if (request.no_proxy) no_proxy = "*";
  curl_easy_setopt(c, CURLOPT_NOPROXY, no_proxy.c_str());
  static const std::string user_agent = "Zelt/" + build_stamp().version;
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  if (request.timeout.count() > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (request.max_body_bytes)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));

  for (const auto& [name, value] : request.headers)
    h.headers = curl_slist_append(h.headers, (name + ": " + value).c_str());
  if (h.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);

  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }

  const TransferResult result = run_transfer(c, request.cancel.get());
  if (result.cancelled) throw HttpError("the transfer was cancelled", HttpFailure::Cancelled);
  const CURLcode rc = result.code;
  if (transfer.refused) {
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return exchange;
  }
  if (rc != CURLE_OK) {
    if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED)
      throw HttpError("the answer is larger than " + std::to_string(request.max_body_bytes) + " bytes");
    if (transfer.stopped) throw HttpError("the transfer was stopped");
    if (transfer.stalled)
      throw HttpError("no data arrived for " + std::to_string(request.stall_timeout.count()) + " ms",
                      HttpFailure::TimedOut);
    // libcurl's words ("Could not resolve host: …") go with the error as its
    // details, for the log; the message is ours.
    const std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
    const HttpFailure kind = classify_curl_failure(rc, text);
    throw HttpError(describe_curl_failure(rc, kind, url), kind, text);
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  // A redirect without a body never reached the write callback.
  exchange.next_url = transfer.next_url ? *transfer.next_url : followed_redirect(c, request, url);
  // An answer without a body (or one whose header block libcurl did not hand
  // over) still reaches the caller before `send` returns.
  if (!exchange.next_url) tell_response(transfer);
  return exchange;
}

}  // namespace

HttpResponse CurlHttpClient::send(const HttpRequest& request) {
  init_curl_once();
  for (const auto& [name, value] : request.headers)
    if (has_line_break(name) || has_line_break(value))
      throw HttpError("a request header holds a line break; nothing was sent");
  std::string method = request.method;
  std::string url = request.url;
  std::string body = request.body;
  for (int redirects = 0;; ++redirects) {
    Exchange exchange = perform(request, method, url, body);
    if (!exchange.next_url) return std::move(exchange.response);
    if (redirects == request.max_redirects)
      throw HttpError("Maximum (" + std::to_string(request.max_redirects) + ") redirects followed");
    // As libcurl and browsers do: 303 turns any method but HEAD into GET, and
    // 301 or 302 turn a POST into GET; the body goes only with the method it belongs to.
    const long status = exchange.response.status;
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
      method = "GET";
      body.clear();
    }
    url = *exchange.next_url;
  }
}

std::shared_ptr<HttpClient> make_http_client() { return std::make_shared<CurlHttpClient>(); }

}  // namespace zelt::platform
