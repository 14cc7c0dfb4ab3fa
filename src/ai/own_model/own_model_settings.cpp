/*
 * Reads, saves and forgets the connection, keeping the settings file and the keychain entry in
 * step. `save_own_model` cleans and checks its input first, then settles the key, and writes the
 * file last. The key depends on the address, so a changed address without a new key drops the old
 * one. The answers are built from what the keychain gives back.
 */
#include "ai/own_model/own_model_settings.h"

#include <system_error>

#include "ai/own_model/model_address.h"
#include "ai/own_model/own_model_key.h"
#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

Json state_json(const std::optional<OwnModelConfig>& config, bool has_key) {
  Json out = Json::object();
  out["config"] = config ? own_model_config_to_json(*config) : Json(nullptr);
  out["has_key"] = has_key;
  return out;
}

bool is_known_tokens_field(const std::string& field) {
  return field == "max_tokens" || field == "max_completion_tokens" || field == "both";
}

// Turns a failure to store the key into a sentence for the user. It throws in both cases, so the
// caller never reaches the writing of the file.
void store_key_or_refuse(Core& core, std::string_view address, std::string_view key) {
  try {
    store_own_model_key_on_pool(core, address, key);
  } catch (const AppError& e) {
    throw AppError::other("Could not store the key, so nothing was changed: " + e.display());
  } catch (...) {
    throw AppError::other("Could not store the key.");
  }
}

}  // namespace

Json own_model_state(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  auto config = load_own_model_config(data_dir);
  if (!config) return state_json(std::nullopt, false);
  const bool has_key = read_own_model_key_on_pool(core, config->base_url).has_value();
  return state_json(config, has_key);
}

Json save_own_model(Core& core, OwnModelConfig config, const std::optional<std::string>& typed_key) {
  const auto data_dir = resolve_app_data_dir(core);
  // Normalized before it is compared, bound to the key or saved, so that all three use the same
  // spelling.
  config.base_url = normalize_base_url(config.base_url);
  config.model = std::string(trim_white_space(config.model));
  if (config.model.empty()) throw AppError::other("Choose a model.");
  if (!is_known_tokens_field(config.max_tokens_field)) config.max_tokens_field = "max_tokens";

  const auto saved = load_own_model_config(data_dir);
  // A file that is missing or cannot be read also counts as a changed address, so a key without a
  // readable record is not carried over.
  const bool address_changed = !saved || saved->base_url != config.base_url;
  const std::string key(typed_key ? trim_white_space(*typed_key) : std::string_view());

  if (!key.empty()) {
    // Comes before the store, so a refused address leaves the previous key in place.
    check_key_transport(config.base_url, true);
    store_key_or_refuse(core, config.base_url, key);
  } else if (address_changed) {
    // A key saved for another address is never kept.
    delete_own_model_key_on_pool(core);
  } else {
    // Neither the address nor the key is new, so a key already stored stays in use and has to pass
    // the same transport check as a typed one.
    const bool stored = read_own_model_key_on_pool(core, config.base_url).has_value();
    check_key_transport(config.base_url, stored);
  }

  save_own_model_config(data_dir, config);
  // Read back instead of being concluded from `typed_key`, since an earlier key may still be
  // stored when none was typed.
  const bool has_key = read_own_model_key_on_pool(core, config.base_url).has_value();
  return state_json(config, has_key);
}

void forget_own_model(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  std::error_code ignored;
  // The overload with an error code does not throw for a missing or locked file, so the key is
  // still deleted afterwards.
  std::filesystem::remove(data_dir / kOwnModelFile, ignored);
  delete_own_model_key_on_pool(core);
}

}  // namespace zelt::ai
