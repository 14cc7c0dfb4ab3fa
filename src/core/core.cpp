#include "core/core.h"

#include <future>

#include "core/error.h"
#include "core/time.h"
#include "dispatch/dispatcher.h"
#include "platform/linux_computer_name.h"
#include "platform/linux_paths.h"

namespace zelt {

Core::Core(CoreDeps deps) : deps_(std::move(deps)), blocking_(64), tasks_(64) {
  if (!deps_.clock) deps_.clock = std::make_shared<platform::SystemClock>();
  if (!deps_.events) deps_.events = std::make_shared<platform::NullEventSink>();
  if (!deps_.computer_name) deps_.computer_name = std::make_shared<platform::LinuxComputerNameSources>();
  if (!deps_.http) deps_.http = platform::make_http_client();
}

Core::~Core() = default;

bool Core::dispatch(Call call) { return dispatch_command(*this, std::move(call)); }

Answer Core::call_sync(std::string_view name, Payload payload) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Call call{std::string(name), std::move(payload), [promise](Answer a) { promise->set_value(std::move(a)); }};
  if (!dispatch(std::move(call)))
    return Answer{false, Json("Command " + std::string(name) + " not found")};
  return future.get();
}

Answer Core::call_sync(std::string_view name, const Json& payload) {
  return call_sync(name, Payload::from_json(payload));
}

Answer Core::call_text(std::string_view name, std::string_view payload_text) {
  json::Node node;
  try {
    node = json::parse_strict(payload_text);
  } catch (const json::ParseError& e) {
    return Answer{false, Json(std::string("The command payload is not valid JSON: ") + e.what())};
  }
  return call_sync(name, Payload::from_node(std::move(node)));
}

std::filesystem::path resolve_app_data_dir(const Core& core) {
  try {
    return core.paths().app_data_dir();
  } catch (const std::exception&) {
    throw AppError::other("Failed to get app data dir");
  }
}

std::string now_iso(const Core& core) { return format_iso_millis(core.clock().now()); }

std::unique_ptr<Core> make_core(std::optional<std::filesystem::path> data_dir,
                                std::shared_ptr<platform::EventSink> events, AppConfig config) {
  CoreDeps deps;
  deps.config = std::move(config);
  if (data_dir) deps.paths = std::make_shared<platform::FixedAppPaths>(*data_dir);
  else deps.paths = std::make_shared<platform::XdgAppPaths>(deps.config.identifier);
  deps.events = std::move(events);
  return std::make_unique<Core>(std::move(deps));
}

}  // namespace zelt
