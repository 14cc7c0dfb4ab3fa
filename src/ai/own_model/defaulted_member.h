#pragma once
// A record member that takes a default when missing but, unlike std::optional,
// refuses null: the readers of the settings file and of the model server's
// answers are strict about types.
#include <optional>
#include <type_traits>
#include <utility>

#include "dispatch/decode.h"
#include "dispatch/describe.h"

namespace zelt::ai {

template <class T>
struct Defaulted {
  std::optional<T> value;
  T or_else(T fallback) && { return value ? std::move(*value) : std::move(fallback); }
};

}  // namespace zelt::ai

namespace zelt::decode {

template <class T>
struct IsOptional<ai::Defaulted<T>> : std::true_type {};
template <class T>
struct Decoder<ai::Defaulted<T>> {
  static ai::Defaulted<T> decode(const Node& n) { return {Decoder<T>::decode(n)}; }
};
template <class T>
struct Describe<ai::Defaulted<T>> {
  static Json describe() { return Describe<T>::describe(); }
};

}  // namespace zelt::decode
