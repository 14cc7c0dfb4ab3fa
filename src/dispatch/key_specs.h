#pragma once
// The argument keys a command reads, as its table entry declares them: each
// key's name and value type, in the order the body reads them. The call
// context refuses a read the entry does not declare, so the declaration is
// what the body reads, and the reference is made from it.
//   kKeys<Args<HistoryArgs>>
//   kKeys<Key<"job", std::string>, Key<"timeoutMs", std::uint64_t>>
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/json.h"
#include "dispatch/describe.h"

namespace zelt {

// One value type's identity: the address of its own token.
template <class T>
inline constexpr char kTypeToken = 0;

struct KeySpec {
  std::string_view name;
  bool optional;     // missing or null reads as absent
  const void* type;  // &kTypeToken<the value type>
  Json (*describe)();
};

// A key's name as a template argument.
template <std::size_t N>
struct KeyName {
  char text[N];
  constexpr KeyName(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <KeyName name, class T>
struct Key {
  static constexpr KeySpec spec{name.view(), decode::IsOptional<T>::value, &kTypeToken<T>, &decode::describe<T>};
};
// The argument record under `args`.
template <class T>
using Args = Key<"args", T>;

// The value type of a channel key: a "__CHANNEL__:ID" text the page made.
struct ChannelHandle {};
template <KeyName name>
using ChannelKey = Key<name, ChannelHandle>;

template <class... K>
inline constexpr std::array<KeySpec, sizeof...(K)> kKeys{K::spec...};

using KeySpecs = std::span<const KeySpec>;

// {"name", "optional", "type"} for each key, in order.
Json describe_keys(KeySpecs keys);

}  // namespace zelt

namespace zelt::decode {
template <>
struct Describe<ChannelHandle> {
  static Json describe() { return {{"kind", "channel"}}; }
};
}  // namespace zelt::decode
