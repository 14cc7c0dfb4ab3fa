/*
 * Fetches argument keys from a call's payload for the command body. Each read first passes
 * check_declared, which compares it with the command's table entry, and then lookup, which finds
 * the JSON node. A wrong read by the program ends in std::logic_error, a wrong payload in
 * KeyError.
 */
#include "dispatch/call_context.h"

#include <charconv>
#include <stdexcept>

namespace zelt {

void CallContext::check_declared(std::string_view name, const void* type) const {
  for (const auto& key : keys_) {
    if (key.name != name) continue;
    // Types are told apart by the address of their kTypeToken, so both sides must use the very
    // same T.
    if (key.type == type) return;
    throw std::logic_error(
        fmt::format("command {} reads key {} as another type than its table entry declares", command_, name));
  }
  throw std::logic_error(fmt::format("command {} reads key {}, which its table entry does not declare", command_, name));
}

const json::Node* CallContext::lookup(std::string_view name, bool optional) const {
  // A bytes payload is refused even for an optional key.
  if (payload_.is_bytes())
    throw KeyError(invalid_args(
        name, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                          command_, name)));
  const json::Node* root = payload_.node();
  // A root that is not an object counts as having no keys.
  const json::Node* value = root && root->is_object() ? root->find(name) : nullptr;
  if (!value) {
    if (optional) return nullptr;
    throw KeyError(invalid_args(name, fmt::format("command {} missing required key {}", command_, name)));
  }
  return value;
}

Channel CallContext::channel(std::string_view name) const {
  check_declared(name, &kTypeToken<ChannelHandle>);
  const json::Node* value = lookup(name, false);
  if (!value->is_string()) {
    throw KeyError(invalid_args(
        name, fmt::format("invalid type: {}, expected a string", json::describe_found(*value))));
  }
  const std::string& text = value->text;
  std::uint64_t id = 0;
  bool ok = text.size() > kChannelPrefix.size() && text.compare(0, kChannelPrefix.size(), kChannelPrefix) == 0;
  if (ok) {
    const char* first = text.data() + kChannelPrefix.size();
    const char* last = text.data() + text.size();
    // The whole rest must be digits and fit 32 bits: "7" passes, "7x" and "4294967296" do not.
    auto r = std::from_chars(first, last, id);
    ok = r.ec == std::errc() && r.ptr == last && id <= 0xFFFFFFFFull;
  }
  if (!ok)
    throw KeyError(invalid_args(
        name, fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", text, kChannelPrefix)));
  return Channel(core_, id);
}

}  // namespace zelt
