#pragma once
// What a command body sees of its call: the core, its own name, and typed access
// to the payload's argument keys with the decoding messages of the dispatcher.
// A body reads only the keys its table entry declares, with their declared types.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/core.h"
#include "dispatch/decode.h"
#include "dispatch/key_specs.h"

namespace zelt {

// A key that could not be decoded; its text is the call's rejection.
class KeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// A channel the page handed over ("__CHANNEL__:ID"); messages reach it in
// order. It belongs to the page as it was loaded when the call began.
class Channel {
 public:
  Channel(Core& core, std::uint64_t id) : core_(&core), id_(id), page_load_(core.events().page_loads()) {}
  std::uint64_t id() const { return id_; }
  // False when the page did not take the message (closed, or loaded anew).
  bool send(const Json& message) const { return core_->events().send_channel(id_, page_load_, message); }

 private:
  Core* core_;
  std::uint64_t id_;
  std::uint64_t page_load_;
};

class CallContext {
 public:
  CallContext(Core& core, std::string_view command, KeySpecs keys, const Payload& payload)
      : core_(core), command_(command), keys_(keys), payload_(payload) {}

  Core& core() { return core_; }
  std::string_view command() const { return command_; }

  // The decoded value of one argument key. A `std::optional` type makes the key
  // optional (missing and null are both absent).
  template <class T>
  T key(std::string_view name) const {
    check_declared(name, &kTypeToken<T>);
    const json::Node* value = lookup(name, decode::IsOptional<T>::value);
    if (!value) return T{};
    try {
      return decode::decode<T>(*value);
    } catch (const decode::DecodeError& e) {
      throw KeyError(invalid_args(name, e.what()));
    }
  }
  // The argument record under `args`.
  template <class T>
  T args() const {
    return key<T>("args");
  }
  Channel channel(std::string_view name) const;

 private:
  // Throws std::logic_error for a read the table entry does not declare: a
  // fault of this program, which no payload can cause.
  void check_declared(std::string_view name, const void* type) const;
  const json::Node* lookup(std::string_view name, bool optional) const;
  std::string invalid_args(std::string_view key, std::string_view message) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, message);
  }

  Core& core_;
  std::string_view command_;
  KeySpecs keys_;
  const Payload& payload_;
};

}  // namespace zelt
