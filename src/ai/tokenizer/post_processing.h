#pragma once
// What follows the model for one sequence: truncation to the configured length
// (leaving room for the special tokens), the template's special tokens and
// type ids, then padding.
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt::ai {

struct Encoding {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> attention_mask;
  std::vector<std::uint32_t> type_ids;
};

class PostProcessing {
 public:
  // From the description's "post_processor", "truncation" and "padding"
  // (each may be null). Throws TokenizerError.
  static PostProcessing from_json(const nlohmann::json& post_processor, const nlohmann::json& truncation,
                                  const nlohmann::json& padding);

  Encoding apply(std::vector<std::uint32_t> ids) const;

 private:
  struct Item {
    std::vector<std::uint32_t> special_ids;  // empty: the sequence itself
    bool sequence = false;
    std::uint32_t type_id = 0;
  };
  std::size_t special_count() const;

  std::vector<Item> template_ = {{{}, true, 0}};
  std::optional<std::size_t> max_length_;
  bool truncate_left_ = false;
  bool pad_ = false;
  std::optional<std::size_t> pad_fixed_;
  std::size_t pad_multiple_ = 0;
  bool pad_left_ = false;
  std::uint32_t pad_id_ = 0;
  std::uint32_t pad_type_id_ = 0;
};

}  // namespace zelt::ai
