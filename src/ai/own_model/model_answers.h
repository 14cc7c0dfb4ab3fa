#pragma once
// What is read from the model server's answers. Members not named here are
// ignored; a member of the wrong type, or a model entry without its id, makes
// the whole answer unreadable (none).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::ai {

// One entry of "{base}/models": {"data": [{"id": ..., "max_model_len": ...}]}.
struct ListedModel {
  std::string id;
  std::optional<std::uint32_t> max_model_len;
};
std::optional<std::vector<ListedModel>> read_model_list(std::string_view body);

// One entry of "{origin}/api/ps": {"models": [{"name", "model", "context_length"}]}.
struct RunningModel {
  std::string name;
  std::string model;
  std::optional<std::uint32_t> context_length;
};
std::optional<std::vector<RunningModel>> read_running_models(std::string_view body);

// "n_ctx" of "default_generation_settings" in "{origin}/props"; none when
// the answer is unreadable or does not give it.
std::optional<std::uint32_t> read_props_context(std::string_view body);

// Whether two names are the same model: a name without a tag means ":latest".
bool same_model_name(std::string_view a, std::string_view b);

}  // namespace zelt::ai
