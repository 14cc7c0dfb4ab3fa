/*
 * Asks a server for its models and turns each outcome into one JSON record. The address is
 * normalized and the key rule checked before any request goes out, so those refusals leave as
 * exceptions, while a failed request becomes "unreachable" and a status outside 2xx becomes
 * "refused". A readable 2xx answer passes through `found`, which splits it into ids and window
 * sizes.
 */
#include "ai/own_model/model_listing.h"

#include "ai/own_model/model_address.h"
#include "ai/own_model/model_answers.h"
#include "ai/own_model/model_client.h"
#include "ai/own_model/request_errors.h"
#include "core/core.h"
#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

Json found(const std::vector<ListedModel>& entries) {
  Json models = Json::array();
  Json windows = Json::object();
  for (const auto& entry : entries) {
    models.push_back(entry.id);
    // Only entries that state a length get a window, so a model may be in `models` and not in
    // `windows`. For an id listed twice, the later stated length replaces the earlier one.
    if (entry.max_model_len) windows[entry.id] = *entry.max_model_len;
  }
  return Json{{"kind", "found"}, {"models", std::move(models)}, {"windows", std::move(windows)}};
}

}  // namespace

Json list_server_models(Core& core, const std::string& base_url, const std::optional<std::string>& typed_key) {
  const std::string address = normalize_base_url(base_url);
  std::optional<std::string> key;
  // A key of nothing but white space counts as no key.
  if (typed_key)
    if (auto trimmed = trim_white_space(*typed_key); !trimmed.empty()) key = std::string(trimmed);
  check_key_transport(address, key.has_value());
  const std::string host = model_host_label(address);
  const ModelClient client = build_model_client(core, address, core.config().model_server.read);

  platform::HttpResponse response;
  try {
    auto url = model_url(address, "/models");
    // Thrown so that the handler below reports it as "unreachable", like a failed connection.
    if (!url) throw platform::HttpError("the address is no URL");
    response = client.get(*url, key);
  } catch (const platform::HttpError& e) {
    return Json{{"kind", "unreachable"}, {"host", host}, {"message", describe_request_error(host, e)}};
  }
  // A redirect ends here too: the client does not follow it, so a 302 is reported as refused with
  // status 302.
  if (response.status < 200 || response.status > 299)
    return Json{{"kind", "refused"}, {"status", response.status}, {"host", host}};
  // An answer that cannot be read lists no models.
  return found(read_model_list(response.body).value_or(std::vector<ListedModel>{}));
}

}  // namespace zelt::ai
