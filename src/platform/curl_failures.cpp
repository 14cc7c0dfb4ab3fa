#include "platform/curl_failures.h"

#include <string>

namespace zelt::platform {

namespace {

bool names_a_certificate(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* word : {"certificate", "unknownissuer", "invalid peer"})
    if (lowered.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

HttpFailure classify_curl_failure(CURLcode code, std::string_view text) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return HttpFailure::Certificate;
    default:
      break;
  }
  if (names_a_certificate(text)) return HttpFailure::Certificate;
  if (code == CURLE_OPERATION_TIMEDOUT) return HttpFailure::TimedOut;
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) return HttpFailure::Connect;
  return HttpFailure::Other;
}

}  // namespace zelt::platform
