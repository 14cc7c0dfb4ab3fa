/*
 * Numbers distinct texts and counts their users, so that the last release frees a number for a
 * later hold.
 */
#include "core/vectors/interned_texts.h"

namespace zelt {

std::uint32_t InternedTexts::hold(std::string_view text) {
  auto it = ids_.find(std::string(text));
  if (it != ids_.end()) {
    ++entries_[it->second - 1].users;
    return it->second;
  }
  std::uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    entries_[id - 1] = Entry{std::string(text), 1};
  } else {
    // Ids are the index plus one: the first entry gets 1.
    entries_.push_back(Entry{std::string(text), 1});
    id = static_cast<std::uint32_t>(entries_.size());
  }
  ids_.emplace(std::string(text), id);
  return id;
}

void InternedTexts::release(std::uint32_t id) {
  Entry& entry = entries_[id - 1];
  if (--entry.users > 0) return;
  // The text is still needed as the key here, so it is emptied only afterwards.
  ids_.erase(entry.text);
  entry.text = std::string();
  free_.push_back(id);
}

std::optional<std::uint32_t> InternedTexts::find(std::string_view text) const {
  auto it = ids_.find(std::string(text));
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

}  // namespace zelt
