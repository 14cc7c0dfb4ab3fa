/*
 * Turns the JSON answers of model servers into plain values for the search for a context window.
 * Private records describe the expected shape, one generic reader decodes them, and the public
 * functions move the results into their own types. A body that does not decode gives none instead
 * of an exception.
 */
#include "ai/own_model/model_answers.h"

#include "ai/own_model/defaulted_member.h"
#include "dispatch/decode.h"

namespace zelt::ai {

namespace {

struct Listed {
  std::string id;
  std::optional<std::uint32_t> max_model_len;
  ZELT_RECORD(Listed, ZELT_FIELD(id), ZELT_FIELD(max_model_len))
};
struct List {
  // May be missing, which reads as an empty list, but null makes the whole answer unreadable.
  Defaulted<std::vector<Listed>> data;
  ZELT_RECORD(List, ZELT_FIELD(data))
};

struct Running {
  Defaulted<std::string> name;
  Defaulted<std::string> model;
  std::optional<std::uint32_t> context_length;
  ZELT_RECORD(Running, ZELT_FIELD(name), ZELT_FIELD(model), ZELT_FIELD(context_length))
};
struct Ps {
  Defaulted<std::vector<Running>> models;
  ZELT_RECORD(Ps, ZELT_FIELD(models))
};

struct Settings {
  std::optional<std::uint32_t> n_ctx;
  ZELT_RECORD(Settings, ZELT_FIELD(n_ctx))
};
struct Props {
  std::optional<Settings> default_generation_settings;
  ZELT_RECORD(Props, ZELT_FIELD(default_generation_settings))
};

template <class T>
std::optional<T> read_answer(std::string_view body) {
  try {
    return decode::decode_text<T>(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A name without a tag means its "latest" tag: "llama3" equals "llama3:latest" but not
// "llama3:8b".
std::string with_tag(std::string_view name) {
  std::string out(name);
  if (out.find(':') == std::string::npos) out += ":latest";
  return out;
}

}  // namespace

std::optional<std::vector<ListedModel>> read_model_list(std::string_view body) {
  auto list = read_answer<List>(body);
  if (!list) return std::nullopt;
  std::vector<ListedModel> out;
  // or_else returns the vector by value, so the loop owns the entries and may move their strings
  // out.
  for (auto& entry : std::move(list->data).or_else({}))
    out.push_back(ListedModel{std::move(entry.id), entry.max_model_len});
  return out;
}

std::optional<std::vector<RunningModel>> read_running_models(std::string_view body) {
  auto ps = read_answer<Ps>(body);
  if (!ps) return std::nullopt;
  std::vector<RunningModel> out;
  // A missing name or model becomes an empty string, so the entry can still match by the other
  // one.
  for (auto& entry : std::move(ps->models).or_else({}))
    out.push_back(
        RunningModel{std::move(entry.name).or_else(""), std::move(entry.model).or_else(""), entry.context_length});
  return out;
}

std::optional<std::uint32_t> read_props_context(std::string_view body) {
  auto props = read_answer<Props>(body);
  // Absent settings and an unreadable body both end as none.
  if (!props || !props->default_generation_settings) return std::nullopt;
  return props->default_generation_settings->n_ctx;
}

bool same_model_name(std::string_view a, std::string_view b) { return with_tag(a) == with_tag(b); }

}  // namespace zelt::ai
