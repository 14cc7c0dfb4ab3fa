#pragma once
// The saved connection to the user's own model server: `own-model.json` in the
// application-data directory, and the same record in command arguments and
// results. It holds no secret: the key lives only in the keychain.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"
#include "dispatch/decode.h"
#include "dispatch/describe.h"

namespace zelt::ai {

inline constexpr const char* kOwnModelFile = "own-model.json";

// The front end's record of its last connection check, kept as it was sent.
struct LastCheck {
  std::string state;
  std::optional<std::string> reason;
  std::optional<std::uint32_t> window;
  std::optional<std::string> read;
  std::string at;
  ZELT_RECORD(LastCheck, ZELT_FIELD(state), ZELT_FIELD(reason), ZELT_FIELD(window), ZELT_FIELD(read),
              ZELT_FIELD(at))
};

struct OwnModelConfig {
  std::string base_url;
  std::string model;
  // "max_tokens", "max_completion_tokens" or "both": only stored here.
  std::string max_tokens_field = "max_tokens";
  std::optional<std::uint32_t> context_window;
  bool vision = false;
  bool tools = true;
  std::optional<LastCheck> last_check;
};

// Keys in their fixed order; `context_window` always written, `last_check`
// and its absent members left out.
Json own_model_config_to_json(const OwnModelConfig& config);

// The record of a text: one JSON object (white space around it allowed), the
// required members present and every member of its type; unknown members are
// ignored. None for anything else.
std::optional<OwnModelConfig> parse_own_model_config(std::string_view text);
// The saved record of the data directory; none when nothing is saved or the
// file cannot be read or parsed, which is never reported.
std::optional<OwnModelConfig> load_own_model_config(const std::filesystem::path& data_dir);
// Creates the directory when missing and replaces the file (pretty JSON, no
// final line break) through a temporary file and a rename. Throws AppError Io.
void save_own_model_config(const std::filesystem::path& data_dir, const OwnModelConfig& config);

}  // namespace zelt::ai

namespace zelt::decode {

// A `config` argument reads by the rules of the file.
template <>
struct Decoder<ai::OwnModelConfig> {
  static ai::OwnModelConfig decode(const Node& n);
};
template <>
struct Describe<ai::OwnModelConfig> {
  static Json describe();
};

}  // namespace zelt::decode
