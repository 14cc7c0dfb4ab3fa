#pragma once
// Texts that many kept rows share (a space's id, a file's path), each stored
// once and named by a small number; a text goes when its last row does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelt {

class InternedTexts {
 public:
  // The text's number, counting one more user; numbers start at 1.
  std::uint32_t hold(std::string_view text);
  // One user fewer; the text goes with its last.
  void release(std::uint32_t id);
  // The number of a text held now, without holding it.
  std::optional<std::uint32_t> find(std::string_view text) const;
  const std::string& text(std::uint32_t id) const { return entries_[id - 1].text; }

 private:
  struct Entry {
    std::string text;
    std::uint32_t users = 0;
  };
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<std::string, std::uint32_t> ids_;
};

}  // namespace zelt
