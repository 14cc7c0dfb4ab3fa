/*
 * Sends the sync's HTTP requests under one set of settings and encodes form bodies. A builder
 * collects the settings, build completes them from the core's configuration, and send puts them on
 * its own copy of each request. The client keeps a pointer to the core's HTTP client, so it must
 * not outlive it.
 */
#include "git_sync/sync_http_client.h"

#include <fstream>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

bool same_name(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

// Sees headers only; a caller with a secret in the body has to say so through body_carries_secret.
bool carries_secret_header(const platform::HttpHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (same_name(name, "Authorization") || same_name(name, "PRIVATE-TOKEN")) return true;
  return false;
}

}  // namespace

platform::HttpResponse SyncHttpClient::send(platform::HttpRequest request, bool body_carries_secret) const {
  request.timeout = settings_.timeout;
  request.ca_file = settings_.ca_file;
  request.redirects = settings_.redirects;
  // Comes after the settings are copied in, which would otherwise overwrite it. Only Follow is
  // narrowed; any other choice stays.
  if ((body_carries_secret || carries_secret_header(request.headers)) &&
      request.redirects == platform::Redirects::Follow)
    request.redirects = platform::Redirects::SameOrigin;
  if (settings_.user_agent) request.headers.emplace_back("User-Agent", *settings_.user_agent);
  return http_->send(request);
}

SyncHttpClient HttpClientBuilder::build(Core& core) const {
  SyncHttpClient::Settings s = settings;
  // A file set on the builder wins over the one from the hosts setting.
  if (s.ca_file.empty()) s.ca_file = core.config().hosts.ca_file;
  // Tried here so that an unreadable file is reported by name before any request is made.
  if (!s.ca_file.empty() && !std::ifstream(s.ca_file).good())
    throw AppError::other("HTTP client: the certificate-authority file " + s.ca_file.string() + " cannot be read");
  return SyncHttpClient(core.http(), std::move(s));
}

void set_app_user_agent(HttpClientBuilder& builder) { builder.settings.user_agent = std::string(kAppUserAgent); }

SyncHttpClient build_http_client(Core& core) {
  HttpClientBuilder builder;
  set_app_user_agent(builder);
  return builder.build(core);
}

std::string form_urlencode(const FormFields& fields) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  auto encode = [&](std::string_view text) {
    // Unsigned, because a negative char would give a negative index into kHex.
    for (unsigned char c : text) {
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (alnum || c == '*' || c == '-' || c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        // The high half comes first: byte 0xC3 gives 12 and 3, written "%C3".
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '&';
    encode(fields[i].first);
    out += '=';
    encode(fields[i].second);
  }
  return out;
}

}  // namespace zelt::git_sync
