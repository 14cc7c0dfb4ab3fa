/*
 * Reads three sections of a description into one set of fields, then applies them to a list of
 * ids. from_json() fills the template, the limit and the padding rules; apply() cuts the ids, lays
 * them out through the template and pads. The vectors of the resulting Encoding have equal length,
 * entry i of each describing the same token. Without a post-processor the default template passes
 * the ids through.
 */
#include "ai/tokenizer/post_processing.h"

#include <algorithm>

#include "ai/tokenizer/description_fields.h"

namespace zelt::ai {

namespace {

// Negative and fractional numbers are refused along with other types.
std::uint32_t id_of(const nlohmann::json& value, std::string_view what) {
  if (!value.is_number_unsigned()) throw TokenizerError(fmt::format("{} has no valid id: {}", what, value.dump()));
  return value.get<std::uint32_t>();
}

// ["[CLS]", 2] of the BERT post-processor.
std::uint32_t pair_id(const nlohmann::json& d, std::string_view name) {
  const auto it = d.find(name);
  if (it == d.end() || !it->is_array() || it->size() != 2)
    throw TokenizerError(fmt::format("BertProcessing needs `{}` as [token, id]", name));
  return id_of((*it)[1], name);
}

// Shared by truncation and padding: both default to the right, and a misspelt value throws instead
// of falling back.
std::string direction(const nlohmann::json& d) {
  const std::string value = field_or<std::string>(d, "direction", "Right");
  if (value != "Right" && value != "Left") throw TokenizerError(fmt::format("unknown direction `{}`", value));
  return value;
}

}  // namespace

PostProcessing PostProcessing::from_json(const nlohmann::json& post, const nlohmann::json& truncation,
                                         const nlohmann::json& padding) {
  PostProcessing p;
  if (!post.is_null()) {
    const std::string type = component_type(post, "post_processor");
    if (type == "BertProcessing") {
      // With cls 2 and sep 3, the ids 7 8 come out as 2 7 8 3, all of type 0.
      p.template_ = {{{pair_id(post, "cls")}, false, 0}, {{}, true, 0}, {{pair_id(post, "sep")}, false, 0}};
    } else if (type == "TemplateProcessing") {
      const auto specials = post.find("special_tokens");
      // Without this the default sequence item would stay in front, and the sequence would be
      // emitted once more than the template asks.
      p.template_.clear();
      for (const auto& item : member_array(post, "single")) {
        if (item.contains("Sequence")) {
          p.template_.push_back({{}, true, field_or<std::uint32_t>(item["Sequence"], "type_id", 0)});
        } else if (item.contains("SpecialToken")) {
          const auto& token = item["SpecialToken"];
          const std::string name = field_or<std::string>(token, "id", "");
          if (specials == post.end() || !specials->contains(name))
            throw TokenizerError(fmt::format("the template names the unknown special token `{}`", name));
          Item special{{}, false, field_or<std::uint32_t>(token, "type_id", 0)};
          for (const auto& id : member_array((*specials)[name], "ids")) special.special_ids.push_back(id_of(id, name));
          p.template_.push_back(std::move(special));
        } else {
          throw TokenizerError(fmt::format("unknown template piece {}", item.dump()));
        }
      }
    } else {
      throw TokenizerError(fmt::format("unknown post_processor type `{}`", type));
    }
  }
  if (!truncation.is_null()) {
    if (!truncation.is_object()) throw TokenizerError("truncation must be an object");
    // An object without max_length limits to 512, whereas a null truncation leaves max_length_
    // unset and apply() cuts nothing.
    p.max_length_ = field_or<std::size_t>(truncation, "max_length", 512);
    p.truncate_left_ = direction(truncation) == "Left";
  }
  if (!padding.is_null()) {
    if (!padding.is_object()) throw TokenizerError("padding must be an object");
    p.pad_ = true;
    const auto strategy = padding.find("strategy");
    // Accepts an object with "Fixed", the string "BatchLongest", or no strategy at all. The last
    // two leave pad_fixed_ unset, so apply() starts from the sequence's own length.
    if (strategy != padding.end() && strategy->is_object() && strategy->contains("Fixed"))
      p.pad_fixed_ = field_or<std::size_t>(*strategy, "Fixed", 0);
    else if (strategy != padding.end() && !(strategy->is_string() && *strategy == "BatchLongest"))
      throw TokenizerError(fmt::format("unknown padding strategy {}", strategy->dump()));
    p.pad_left_ = direction(padding) == "Left";
    p.pad_multiple_ = field_or<std::size_t>(padding, "pad_to_multiple_of", 0);
    p.pad_id_ = field_or<std::uint32_t>(padding, "pad_id", 0);
    p.pad_type_id_ = field_or<std::uint32_t>(padding, "pad_type_id", 0);
  }
  return p;
}

// Counts ids and not items, since one special token may stand for several ids. Sequence items hold
// none and add nothing.
std::size_t PostProcessing::special_count() const {
  std::size_t n = 0;
  for (const auto& item : template_) n += item.special_ids.size();
  return n;
}

Encoding PostProcessing::apply(std::vector<std::uint32_t> ids) const {
  if (max_length_) {
    // With a limit of 8 and 2 special ids, 6 ids of the text fit. The comparison comes first
    // because the subtraction is unsigned: a limit of 1 with 2 specials gives 0 instead of
    // wrapping round.
    const std::size_t room = *max_length_ > special_count() ? *max_length_ - special_count() : 0;
    if (ids.size() > room) {
      // Cutting on the left keeps the last `room` ids; the other branch keeps the first ones.
      if (truncate_left_) ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(room));
      else ids.resize(room);
    }
  }
  Encoding e;
  for (const auto& item : template_) {
    const auto& part = item.sequence ? ids : item.special_ids;
    e.ids.insert(e.ids.end(), part.begin(), part.end());
    e.type_ids.insert(e.type_ids.end(), part.size(), item.type_id);
  }
  e.attention_mask.assign(e.ids.size(), 1);
  if (pad_) {
    // A fixed length only extends: a longer sequence keeps its own, as cutting is left to
    // truncation. The target is then rounded up: 13 ids with a multiple of 8 give 16, so 3 are
    // added. A multiple of 0 turns the rounding off.
    std::size_t target = pad_fixed_ ? std::max(*pad_fixed_, e.ids.size()) : e.ids.size();
    if (pad_multiple_ > 0 && target % pad_multiple_ != 0) target += pad_multiple_ - target % pad_multiple_;
    // Taken before the first pad() call, which lengthens e.ids; the three vectors must grow by the
    // same number.
    const std::size_t n = target - e.ids.size();
    auto pad = [&](std::vector<std::uint32_t>& v, std::uint32_t value) {
      v.insert(pad_left_ ? v.begin() : v.end(), n, value);
    };
    pad(e.ids, pad_id_);
    pad(e.type_ids, pad_type_id_);
    pad(e.attention_mask, 0);
  }
  return e;
}

}  // namespace zelt::ai
