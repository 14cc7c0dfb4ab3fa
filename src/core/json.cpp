#include "core/json.h"

#include <algorithm>
#include <map>

namespace zelt {

std::string dump_compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dump_pretty(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json sort_keys(const Json& value) {
  if (value.is_object()) {
    std::map<std::string, const Json*> ordered;
    for (auto it = value.begin(); it != value.end(); ++it) ordered[it.key()] = &it.value();
    Json out = Json::object();
    for (auto& [k, v] : ordered) out[k] = sort_keys(*v);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(sort_keys(item));
    return out;
  }
  return value;
}

bool json_equal_strict(const Json& a, const Json& b) {
  const bool a_int = a.is_number_integer();
  const bool b_int = b.is_number_integer();
  if (a_int || b_int) {
    if (!(a_int && b_int)) return false;
    if (a.is_number_unsigned() && b.is_number_unsigned())
      return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (a.is_number_unsigned()) return b.get<std::int64_t>() >= 0 &&
                                       static_cast<std::uint64_t>(b.get<std::int64_t>()) == a.get<std::uint64_t>();
    if (b.is_number_unsigned()) return a.get<std::int64_t>() >= 0 &&
                                       static_cast<std::uint64_t>(a.get<std::int64_t>()) == b.get<std::uint64_t>();
    return a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    case Json::value_t::number_float: return a.get<double>() == b.get<double>();
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::binary: return a == b;
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_equal_strict(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !json_equal_strict(it.value(), *other)) return false;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace zelt
