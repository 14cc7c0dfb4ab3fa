#include "shell/bridge_script.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zelt::shell {

namespace {

constexpr std::string_view kScript = R"JS((() => {
  if (window.__ZELT_IPC__) return;
  const TOKEN = "@TOKEN@";
  const send = window.fetch.bind(window);
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = 1;
  const isRaw = (a) => a instanceof ArrayBuffer || ArrayBuffer.isView(a);
  async function invoke(cmd, args, options) {
    const headers = Object.assign({}, options && options.headers, { "Zelt-Token": TOKEN });
    let body;
    if (isRaw(args)) {
      headers["Content-Type"] = "application/octet-stream";
      body = args;
    } else {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(args === undefined ? {} : args);
    }
    let response;
    try {
      response = await send("ipc://localhost/" + encodeURIComponent(cmd), { method: "POST", headers, body });
    } catch (e) {
      throw "The native side did not answer " + cmd + ": " + e;
    }
    const text = await response.text();
    let value = null;
    if (text !== "") {
      try { value = JSON.parse(text); } catch (e) { value = text; }
    }
    if (!response.ok) throw value;
    return value;
  }
  function listen(event, handler) {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = { handler };
    set.add(entry);
    return () => { set.delete(entry); };
  }
  function emit(event, payload) {
    const set = listeners.get(event);
    if (!set) return;
    for (const entry of [...set]) {
      try { entry.handler({ event, payload }); } catch (e) { console.error(e); }
    }
  }
  function registerChannel(onMessage) {
    const id = nextChannel++;
    channels.set(id, onMessage);
    return id;
  }
  function unregisterChannel(id) { channels.delete(id); }
  function channel(id, index, message) {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(index, message);
  }
  Object.defineProperty(window, "__ZELT_IPC__", {
    value: Object.freeze({ invoke, listen, registerChannel, unregisterChannel, emit, channel }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// JSON text that is also safe inside a script: everything outside ASCII escaped
// (U+2028 and U+2029 end a line in older engines).
std::string script_json(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string out(kScript);
  auto pos = out.find("@TOKEN@");
  out.replace(pos, 7, std::string(token));
  return out;
}

std::string event_script(std::string_view event, const Json& payload) {
  return fmt::format("window.__ZELT_IPC__ && window.__ZELT_IPC__.emit({}, {});", script_json(Json(std::string(event))),
                     script_json(payload));
}

std::string channel_script(std::uint64_t channel, std::uint64_t index, const Json& message) {
  return fmt::format("window.__ZELT_IPC__ && window.__ZELT_IPC__.channel({}, {}, {});", channel, index,
                     script_json(message));
}

}  // namespace zelt::shell
