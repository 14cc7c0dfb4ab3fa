#pragma once
// Names in the order they first came, each once: the pictures of a slide or
// a document, the media of a workbook. A repeat is told in one look-up, so
// a part naming a hundred thousand pictures costs no quadratic time.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::documents {

class DistinctNames {
 public:
  // False when the name came before.
  bool add(std::string_view name) {
    if (seen_.contains(name)) return false;
    seen_.emplace(name);
    names_.emplace_back(name);
    return true;
  }
  bool contains(std::string_view name) const { return seen_.contains(name); }
  std::size_t size() const { return names_.size(); }
  std::vector<std::string> take() {
    seen_.clear();
    return std::move(names_);
  }

 private:
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace zelt::documents
