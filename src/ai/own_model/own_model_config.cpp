/*
 * Converts the connection record between its JSON text and `OwnModelConfig`, and loads and saves
 * it in the data directory. Reading goes through `StoredOwnModelConfig`, which tells a missing
 * value from a given one, and `from_stored` then fills the gaps. The file and command arguments
 * share that path, so both follow the same rules. Writing goes straight from `OwnModelConfig` to
 * JSON.
 */
#include "ai/own_model/own_model_config.h"

#include "ai/own_model/defaulted_member.h"
#include "core/files.h"

namespace zelt {

namespace ai {
namespace {

// The record as it is decoded, before defaults. A new member has to be added here, in
// `record_fields`, in `from_stored` and in `own_model_config_to_json`, or it is lost on the way in
// or out.
struct StoredOwnModelConfig {
  std::string base_url;
  std::string model;
  Defaulted<std::string> max_tokens_field;
  std::optional<std::uint32_t> context_window;
  Defaulted<bool> vision;
  Defaulted<bool> tools;
  std::optional<LastCheck> last_check;
  // Decoding messages name the record as the page knows it.
  using Self = StoredOwnModelConfig;
  static constexpr std::string_view record_name = "OwnModelConfig";
  static auto record_fields() {
    return std::make_tuple(ZELT_FIELD(base_url), ZELT_FIELD(model), ZELT_FIELD(max_tokens_field),
                           ZELT_FIELD(context_window), ZELT_FIELD(vision), ZELT_FIELD(tools),
                           ZELT_FIELD(last_check));
  }
};

OwnModelConfig from_stored(StoredOwnModelConfig s) {
  OwnModelConfig c;
  c.base_url = std::move(s.base_url);
  c.model = std::move(s.model);
  // The fallbacks here and below ("max_tokens", no vision, tools on) equal the initialisers of
  // `OwnModelConfig`. Change both together, or a decoded record and a fresh one will differ.
  c.max_tokens_field = std::move(s.max_tokens_field).or_else("max_tokens");
  c.context_window = s.context_window;
  c.vision = std::move(s.vision).or_else(false);
  c.tools = std::move(s.tools).or_else(true);
  c.last_check = std::move(s.last_check);
  return c;
}

Json last_check_to_json(const LastCheck& check) {
  Json out = Json::object();
  out["state"] = check.state;
  if (check.reason) out["reason"] = *check.reason;
  if (check.window) out["window"] = *check.window;
  if (check.read) out["read"] = *check.read;
  out["at"] = check.at;
  return out;
}

}  // namespace

Json own_model_config_to_json(const OwnModelConfig& c) {
  Json out = Json::object();
  out["base_url"] = c.base_url;
  out["model"] = c.model;
  out["max_tokens_field"] = c.max_tokens_field;
  // Null stands for an unknown window and reads back as none, so a saved record survives a round
  // trip.
  out["context_window"] = c.context_window ? Json(*c.context_window) : Json(nullptr);
  out["vision"] = c.vision;
  out["tools"] = c.tools;
  if (c.last_check) out["last_check"] = last_check_to_json(*c.last_check);
  return out;
}

std::optional<OwnModelConfig> parse_own_model_config(std::string_view text) {
  try {
    // The decoder reports bad input by throwing; the handler turns each standard exception into
    // none, so callers have one case to handle.
    return from_stored(decode::decode_text<StoredOwnModelConfig>(text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<OwnModelConfig> load_own_model_config(const std::filesystem::path& data_dir) {
  auto text = read_file(data_dir / kOwnModelFile);
  if (!text) return std::nullopt;
  return parse_own_model_config(*text);
}

void save_own_model_config(const std::filesystem::path& data_dir, const OwnModelConfig& config) {
  create_dirs(data_dir);
  write_file_atomic(data_dir / kOwnModelFile, dump_pretty(own_model_config_to_json(config)));
}

}  // namespace ai

namespace decode {

ai::OwnModelConfig Decoder<ai::OwnModelConfig>::decode(const Node& n) {
  // Unlike `parse_own_model_config`, this lets the decoder's exception through, so a bad argument
  // is reported to the caller.
  return ai::from_stored(Decoder<ai::StoredOwnModelConfig>::decode(n));
}

Json Describe<ai::OwnModelConfig>::describe() { return decode::describe<ai::StoredOwnModelConfig>(); }

}  // namespace decode

}  // namespace zelt
