/*
 * Maps database values to JSON and back, one type at a time. The way back is not exact for
 * everything: a non-finite number returns as NULL, and replaced UTF-8 stays replaced. Bytes
 * survive because they travel in a marked object.
 */
#include "sync/tables/record_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/base64.h"
#include "core/utf8_text.h"

namespace zelt::sync {

namespace {
constexpr const char* kBlobMember = "$b64";
}

Json sql_value_to_json(const db::Value& value) {
  const auto& s = value.storage();
  if (auto* i = std::get_if<std::int64_t>(&s)) return Json(*i);
  // JSON has no way to write NaN or an infinity.
  if (auto* d = std::get_if<double>(&s)) return std::isfinite(*d) ? Json(*d) : Json(nullptr);
  if (auto* t = std::get_if<std::string>(&s)) return Json(utf8_lossy(*t));
  if (auto* b = std::get_if<db::Blob>(&s)) {
    Json out = Json::object();
    out[kBlobMember] = base64_encode(b->bytes);
    return out;
  }
  return Json(nullptr);
}

db::Value json_to_sql_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return db::Value();
    case Json::value_t::boolean: return db::Value(value.get<bool>());
    case Json::value_t::number_integer: return db::Value(static_cast<long long>(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
      auto u = value.get<std::uint64_t>();
      // 9223372036854775807 still fits and stays an INTEGER; one more becomes a REAL, which may
      // lose low digits, instead of wrapping to a negative number.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return db::Value(static_cast<long long>(u));
      return db::Value(static_cast<double>(u));
    }
    case Json::value_t::number_float: return db::Value(value.get<double>());
    case Json::value_t::string: return db::Value(value.get<std::string>());
    case Json::value_t::object: {
      // Only an object with this single member stands for bytes; with a second member it is
      // ordinary JSON and is stored as text.
      if (value.size() == 1 && value.contains(kBlobMember)) {
        const Json& encoded = value[kBlobMember];
        if (!encoded.is_string()) return db::Value(db::Blob{});
        auto bytes = base64_decode(encoded.get_ref<const std::string&>());
        if (!bytes) return db::Value();
        return db::Value(db::Blob{std::move(*bytes)});
      }
      return db::Value(dump_compact(value));
    }
    default: return db::Value(dump_compact(value));
  }
}

Json statement_row_to_json(const db::Statement& statement) {
  Json row = Json::object();
  const int n = statement.column_count();
  // Members are keyed by column name, so of two result columns with the same name the later value
  // remains.
  for (int i = 0; i < n; ++i) row[statement.column_name(i)] = sql_value_to_json(statement.value(i));
  return row;
}

}  // namespace zelt::sync
