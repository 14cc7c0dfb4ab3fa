#pragma once
// The HTTP client of production: libcurl with the system's certificate store
// and certificate checks always on.
#include <memory>

#include "core/http_client.h"

namespace zelt::platform {

// libcurl: http and https only, redirects by the request's rule (at most `max_redirects`;
// followed ones only to https), TLS peers always verified against the
// system's certificates and the request's own authority file.
class CurlHttpClient : public HttpClient {
 public:
  HttpResponse send(const HttpRequest& request) override;
};

std::shared_ptr<HttpClient> make_http_client();

}  // namespace zelt::platform
