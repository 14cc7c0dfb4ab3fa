#pragma once
// What a decoded value must look like, told as JSON from the same field lists
// and value types the decoders read, so that the command reference and
// `zeltctl commands --json` cannot drift from what a call accepts:
//   {"kind":"record","name":"HistoryArgs","members":[
//     {"name":"org_id","optional":false,"type":{"kind":"text"}},
//     {"name":"limit","optional":true,"type":{"kind":"integer","name":"u32"}}]}
// Kinds: text, boolean, integer (name u8…i64), number (f32, f64), list and map
// ("of"), choice ("of": the names), any (any JSON value), channel, record.
// A type with a decoder of its own specializes `Describe` beside it; a type
// without one does not compile as an argument key.
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "dispatch/decode.h"

namespace zelt::decode {

template <class T>
struct Describe;

template <class T>
Json describe() {
  return Describe<T>::describe();
}

// The names of a choice, in the order `decode_variant` numbers them.
Json describe_choice(std::span<const std::string_view> names);

template <>
struct Describe<std::string> {
  static Json describe() { return {{"kind", "text"}}; }
};
template <>
struct Describe<bool> {
  static Json describe() { return {{"kind", "boolean"}}; }
};
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Describe<T> {
  static Json describe() { return {{"kind", "integer"}, {"name", std::string(integer_name<T>())}}; }
};
template <class T>
  requires std::is_floating_point_v<T>
struct Describe<T> {
  static Json describe() { return {{"kind", "number"}, {"name", std::is_same_v<T, float> ? "f32" : "f64"}}; }
};
// Null reads as absent; whether the member may be missing is told beside it.
template <class T>
struct Describe<std::optional<T>> {
  static Json describe() { return Describe<T>::describe(); }
};
template <class T>
struct Describe<std::vector<T>> {
  static Json describe() { return {{"kind", "list"}, {"of", Describe<T>::describe()}}; }
};
template <class T>
struct Describe<std::map<std::string, T>> {
  static Json describe() { return {{"kind", "map"}, {"of", Describe<T>::describe()}}; }
};
template <>
struct Describe<Json> {
  static Json describe() { return {{"kind", "any"}}; }
};
template <>
struct Describe<Node> {
  static Json describe() { return {{"kind", "any"}}; }
};

// A record's members in order; `name` is the record's name in messages (a
// stored file's record is known to the page by another name than its own).
template <Record S>
Json describe_record(std::string_view name) {
  Json members = Json::array();
  std::apply(
      [&](const auto&... f) {
        (([&] {
           using T = std::remove_reference_t<decltype(std::declval<S&>().*(f.member))>;
           members.push_back(
               {{"name", std::string(f.name)}, {"optional", IsOptional<T>::value}, {"type", Describe<T>::describe()}});
         }()),
         ...);
      },
      S::record_fields());
  return {{"kind", "record"}, {"name", std::string(name)}, {"members", std::move(members)}};
}

template <Record R>
struct Describe<R> {
  static Json describe() { return describe_record<R>(R::record_name); }
};

}  // namespace zelt::decode
