#pragma once
// What the own-model tests share: a core whose HTTP client fails the test on
// any request (so no packet can go to an address outside this machine), the
// keychain entry as the tests look inside it, and the settings file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/files.h"
#include "core/http_client.h"
#include "core/json.h"
#include "support/test_core.h"

namespace zelt::testing {

class NoTrafficHttpClient : public platform::HttpClient {
 public:
  platform::HttpResponse send(const platform::HttpRequest& request) override {
    ADD_FAILURE() << "a request was sent to " << request.url;
    throw platform::HttpError("no request may be sent in this test");
  }
};

inline std::unique_ptr<TestCore> core_without_traffic() {
  return std::make_unique<TestCore>(AppConfig{}, std::make_shared<NoTrafficHttpClient>());
}

// The own model's keychain entry of this core, as stored.
inline std::optional<std::string> own_model_secret(const TestCore& t) {
  return t.secrets->secret("dev.zelt.desktop.sync", "token:own-model");
}
inline void put_own_model_secret(TestCore& t, const std::string& secret) {
  t.secrets->write({"dev.zelt.desktop.sync", "token:own-model"}, secret);
}
inline std::string bound_key(const std::string& base_url, const std::string& key) {
  return dump_compact(Json{{"base_url", base_url}, {"key", key}});
}

inline std::optional<std::string> settings_file(const TestCore& t) { return read_file(t.data_dir / "own-model.json"); }
inline void write_settings_file(const TestCore& t, const std::string& text) {
  create_dirs(t.data_dir);
  write_file_atomic(t.data_dir / "own-model.json", text);
}

// {"args":{"config":…,"key":…}} for own_model_set_config.
inline std::string set_config_payload(const Json& config, const std::optional<std::string>& key = std::nullopt) {
  Json args = {{"config", config}};
  args["key"] = key ? Json(*key) : Json(nullptr);
  return dump_compact(Json{{"args", args}});
}

}  // namespace zelt::testing
