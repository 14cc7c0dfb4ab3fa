/*
 * Holds one SQLite value as a variant with one alternative per storage class, null being the empty
 * state. Constructors pick the alternative from the C++ type, the `is_` tests tell which one is
 * held, and the getters read it back without converting.
 */
#pragma once
// A value bound to or read from SQLite, by storage class.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelt::db {

// A type of its own, so that the variant can tell raw bytes from text although both sit in a
// std::string.
struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(std::nullopt_t) {}
  Value(bool v) : v_(std::int64_t(v ? 1 : 0)) {}
  Value(int v) : v_(std::int64_t(v)) {}
  Value(unsigned v) : v_(std::int64_t(v)) {}
  Value(long v) : v_(std::int64_t(v)) {}
  Value(long long v) : v_(std::int64_t(v)) {}
  // Values above the signed 64-bit maximum wrap: 18446744073709551615 is held as -1.
  Value(unsigned long v) : v_(std::int64_t(v)) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  // Without this overload a string literal would convert to bool and be held as the integer 1. The
  // pointer must lead to a terminated string.
  Value(const char* v) : v_(std::string(v)) {}
  Value(Blob v) : v_(std::move(v)) {}
  template <class T>
  Value(const std::optional<T>& v) {
    // An empty optional leaves the value null.
    if (v) *this = Value(*v);
  }

  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
  bool is_real() const { return std::holds_alternative<double>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_blob() const { return std::holds_alternative<Blob>(v_); }

  // Each getter throws std::bad_variant_access when another alternative is held, so test the class
  // first.
  std::int64_t integer() const { return std::get<std::int64_t>(v_); }
  double real() const { return std::get<double>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }
  const Blob& blob() const { return std::get<Blob>(v_); }
  const Storage& storage() const { return v_; }

  // The alternatives must match too: integer 1 differs from real 1.0, and unlike in SQL two nulls
  // are equal.
  bool operator==(const Value&) const = default;

 private:
  Storage v_;
};

}  // namespace zelt::db
