#include "core/logged_http_client.h"

#include "core/url.h"

namespace zelt {

platform::HttpResponse LoggedHttpClient::send(const platform::HttpRequest& request) {
  try {
    return inner_->send(request);
  } catch (const platform::HttpError& e) {
    // Only the host: an address may carry a token in its query.
    if (!e.details().empty() && e.kind() != platform::HttpFailure::Cancelled)
      log_.warn("http", "{} {}: {}", request.method, url_host(request.url).value_or("(no host)"), e.details());
    throw;
  }
}

}  // namespace zelt
