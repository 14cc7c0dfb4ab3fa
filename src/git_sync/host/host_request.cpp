/*
 * Sends one authenticated GET and turns the answer into a page, with helpers that read members out
 * of its body. Only a missing answer is a failure here; error statuses and bodies that are not
 * JSON still give a page, so the caller has to judge the status before relying on the body. The
 * helpers accept a null body or a missing member, which lets callers chain them without checks in
 * between.
 */
#include "git_sync/host/host_request.h"

#include "core/json_node.h"

namespace zelt::git_sync {

namespace {

std::optional<std::string> next_page_of(const platform::HttpResponse& response) {
  auto value = response.header("x-next-page");
  if (!value || value->empty()) return std::nullopt;
  // One character outside the range drops the whole value, so the page then looks like the last
  // one.
  for (unsigned char c : *value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  return value;
}

Json json_or_null(std::string_view text) {
  try {
    return json::to_json(json::parse_strict(text));
  } catch (const std::exception&) {
    // An error page in HTML, for example, becomes null here and its status still reaches the
    // caller.
    return nullptr;
  }
}

}  // namespace

std::variant<HostPage, HostCheckFailure> host_get(const git_sync::SyncHttpClient& client, const HostTarget& target,
                                                  const std::string& url, std::string_view token) {
  platform::HttpRequest request;
  request.method = "GET";
  request.url = url;
  if (std::holds_alternative<GitlabHostTarget>(target)) {
    request.headers.emplace_back("PRIVATE-TOKEN", std::string(token));
    request.headers.emplace_back("Accept", "application/json");
  } else {
    // Every target that is not GitLab gets GitHub's headers.
    request.headers.emplace_back("Authorization", "Bearer " + std::string(token));
    request.headers.emplace_back("Accept", "application/vnd.github+json");
  }
  platform::HttpResponse response;
  try {
    response = client.send(std::move(request));
  } catch (const platform::HttpError& e) {
    return HostCheckFailure::unreachable(target, e.what());
  }
  return HostPage{json_or_null(response.body), static_cast<std::uint16_t>(response.status), next_page_of(response)};
}

const Json* body_member(const Json& body, std::string_view name) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(std::string(name));
  // The pointer refers into `body` and is valid only as long as that value lives unchanged.
  return it == body.end() ? nullptr : &*it;
}

std::string body_text(const Json& body, std::string_view name) {
  const Json* member = body_member(body, name);
  return member && member->is_string() ? member->get<std::string>() : std::string();
}

std::optional<std::uint64_t> body_non_negative_integer(const Json* value) {
  if (!value || !value->is_number_integer()) return std::nullopt;
  // Taken first because an unsigned value can exceed what a signed 64-bit number holds, such as
  // 18446744073709551615. A signed 5 goes on below and gives 5, while -1 gives none.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const auto signed_value = value->get<std::int64_t>();
  if (signed_value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(signed_value);
}

}  // namespace zelt::git_sync
