#include "shell/bridge_script.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zelt::shell {

namespace {

// The page's side: `window.__ZELT_IPC__`. The calls made in one turn of the
// page (the queries a view asks for as it appears) go to the relay as one
// text: a head line of JSON and a line of the arguments' JSON for each (JSON
// has no line breaks of its own). A call of raw bytes goes alone: its head,
// then the bytes, one character per byte. An answer comes back as the JSON
// text [id, ok, value], or [[id, ok, value], ...] for several at once.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__ZELT_IPC__) return;
  const CALL = "@CALL@", ANSWER = "@ANSWER@";
  const stringify = JSON.stringify, parse = JSON.parse;
  const post = EventTarget.prototype.dispatchEvent.bind(window);
  const Custom = CustomEvent;
  const later = queueMicrotask;
  const listeners = new Map();
  const channels = new Map();
  const pending = new Map();
  let nextChannel = 1;
  let nextCall = 1;
  let queued = null;
  const isRaw = (a) => a instanceof ArrayBuffer || ArrayBuffer.isView(a);
  const latin1 = (a) => {
    const bytes = a instanceof ArrayBuffer ? new Uint8Array(a) : new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
    let out = "";
    for (let i = 0; i < bytes.length; i += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return out;
  };
  const send = (detail) => post(new Custom(CALL, { detail }));
  function flush() {
    const lines = queued;
    queued = null;
    send(lines.join("\n"));
  }
  function settle(reply) {
    const [id, ok, value] = reply;
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  }
  // An answer, or several: run by the shell as a script in this world, or
  // come as a text through the relay when it can only travel that way.
  function answer(reply) {
    if (Array.isArray(reply[0])) for (const one of reply) settle(one);
    else settle(reply);
  }
  window.addEventListener(ANSWER, (e) => {
    if (typeof e.detail === "string") answer(parse(e.detail));
  });
  function invoke(cmd, args, options) {
    const id = nextCall++;
    const raw = isRaw(args);
    const head = stringify({ id, cmd: String(cmd), headers: (options && options.headers) || {}, raw });
    // Only texts cross into the relay's world whole: raw bytes go as one character each.
    const rest = raw ? latin1(args) : stringify(args === undefined ? {} : args);
    const answered = new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
    if (raw) {
      // Sent in the order made: what this turn queued goes first.
      if (queued) flush();
      send(head + "\n" + rest);
    } else {
      // The rest of this turn's calls join it; they all go once the turn's own work is done.
      if (!queued) {
        queued = [];
        later(flush);
      }
      queued.push(head, rest);
    }
    return answered;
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
    value: Object.freeze({ invoke, listen, registerChannel, unregisterChannel, emit, channel, answer }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// The relay, in its own script world of the same top frame: page scripts
// cannot reach it or its message handler, frames never get it, and only it
// holds the token, which goes in front of the calls' text.
constexpr std::string_view kRelay = R"JS((() => {
  const TOKEN = "@TOKEN@", CALL = "@CALL@", ANSWER = "@ANSWER@", HANDLER = "@HANDLER@";
  const handler = window.webkit.messageHandlers[HANDLER];
  const answer = (text) => window.dispatchEvent(new CustomEvent(ANSWER, { detail: text }));
  // The heads of the calls in a text: one for raw bytes, else every other line.
  const heads = (calls) => {
    const lines = calls.split("\n");
    const first = JSON.parse(lines[0]);
    if (first.raw) return [first];
    const out = [];
    for (let i = 0; i < lines.length; i += 2) out.push(JSON.parse(lines[i]));
    return out;
  };
  window.addEventListener(CALL, (e) => {
    const calls = e.detail;
    if (typeof calls !== "string") return;
    // A reply without text: the answers were run in the page's world instead.
    handler.postMessage(TOKEN + calls).then((text) => { if (typeof text === "string") answer(text); }, (error) => {
      answer(JSON.stringify(heads(calls).map(({ id, cmd }) => [id, false, "The native side did not answer " + cmd + ": " + error])));
    });
  });
})();
)JS";

void replace_all(std::string& text, std::string_view key, std::string_view value) {
  for (auto pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + value.size()))
    text.replace(pos, key.size(), value);
}

std::string with_names(std::string_view script) {
  std::string out(script);
  replace_all(out, "@CALL@", kCallEvent);
  replace_all(out, "@ANSWER@", kAnswerEvent);
  replace_all(out, "@HANDLER@", kCallHandler);
  return out;
}

// JSON text that is also safe inside a script: everything outside ASCII escaped
// (U+2028 and U+2029 end a line in older engines).
std::string script_json(const Json& value) { return dump_ascii(value); }

}  // namespace

std::optional<std::string> answer_script(std::string_view text) {
  // As a script, a member named __proto__ would set the prototype where
  // JSON.parse makes a member: such answers go as text. Only a name is
  // followed by a colon, and this one is always written so.
  if (text.find("\"__proto__\":") != std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 32);
  out += "window.__ZELT_IPC__.answer(";
  out += text;
  out += ");";
  return out;
}

std::string bridge_script() { return with_names(kScript); }

std::string relay_script(std::string_view token) {
  std::string out = with_names(kRelay);
  replace_all(out, "@TOKEN@", token);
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
