/*
 * Picks the user's sentence for a failed request from the error's kind alone, naming the server by
 * the given label.
 */
#include "ai/own_model/request_errors.h"

#include <fmt/format.h>

namespace zelt::ai {

// The HTTP client has already told the kinds apart, certificate complaints in
// the failure's text included.
std::string describe_request_error(std::string_view host, const platform::HttpError& error) {
  switch (error.kind()) {
    case platform::HttpFailure::Certificate:
      return fmt::format(
          "{} uses a certificate this computer does not trust. If it is your company's own server, ask IT to "
          "install the company's certificate on this computer.",
          host);
    case platform::HttpFailure::TimedOut: return fmt::format("{} did not answer in time.", host);
    case platform::HttpFailure::Connect:
      return fmt::format("Zelt could not reach {}. Is the model's server running, and is the address right?",
                         host);
    // Both kinds share the general sentence after the switch. Naming them instead of using
    // `default` lets the compiler warn when a new kind is not handled.
    case platform::HttpFailure::Cancelled:
    case platform::HttpFailure::Other: break;
  }
  return fmt::format("Zelt lost the connection to {}.", host);
}

}  // namespace zelt::ai
