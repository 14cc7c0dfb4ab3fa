// The command bridge in the real window, under Xvfb: calls made by a loop in
// the page against the same calls through call_sync, in one run, with the
// main loop run as the application runs it, and beside them each way back
// from this process to the page that the web view has, with the same answer
// and nothing else done (the limit of any bridge over it). The page's clock
// moves in milliseconds, so each page call is timed natively: from its
// arrival at the shell to the arrival of the next one. An argument runs only
// the cases whose title holds it (each alone in a fresh process is steadier).
// The last case makes five calls in each turn of the page, as a view asks for
// its queries, against five native calls and one way back. "relay here" is
// the relay's way run in the page's own world, beside the relay in its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json.h"
#include "command_table/calls.h"
#include "shell/script_call.h"
#include "shell/support/shell_fixture.h"

namespace zelt {
namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  const char* title;
  const char* command;
  Json args;
  int calls;
};

struct Figures {
  double p50 = 0, p90 = 0, p99 = 0;  // milliseconds
};

Figures figures_of(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  return {at(0.50), at(0.90), at(0.99)};
}

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs the body of an async function in the page and the main loop until it ends.
Json run_page(WebKitWebView* view, const std::string& body, const char* world = nullptr) {
  struct State {
    GMainLoop* loop;
    Json value;
    std::string error;
  } state{g_main_loop_new(nullptr, FALSE), {}, {}};
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, world, nullptr, nullptr,
      [](GObject* object, GAsyncResult* res, gpointer data) {
        auto* s = static_cast<State*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), res, &error);
        if (error) {
          s->error = error->message;
          g_error_free(error);
        } else if (value && !jsc_value_is_undefined(value)) {
          char* json = jsc_value_to_json(value, 0);
          s->value = json ? Json::parse(json) : Json();
          g_free(json);
        }
        if (value) g_object_unref(value);
        g_main_loop_quit(s->loop);
      },
      &state);
  g_main_loop_run(state.loop);
  g_main_loop_unref(state.loop);
  if (!state.error.empty()) throw std::runtime_error(state.error);
  return state.value;
}

// The cycle of each call but the last: from its arrival to the next one's.
std::vector<double> cycles(const std::vector<Clock::time_point>& arrivals) {
  std::vector<double> out;
  for (std::size_t i = 1; i < arrivals.size(); ++i) out.push_back(ms_between(arrivals[i - 1], arrivals[i]));
  return out;
}

std::vector<Clock::time_point> arrivals;
std::string echo_text;
bool echo_as_value = false;  // the answer sent as the value it stands for, not as its text

// The fastest way from the page to this process and back that the web view has:
// a script message answered at once, with nothing or with `echo_text` (the
// transport alone of an answer that size, the limit of any bridge over it).
std::vector<double> script_round_trips(WebKitWebView* view, int calls, const char* after = "") {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "zeltBenchEcho", nullptr);
  auto echo = +[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) -> gboolean {
    arrivals.push_back(Clock::now());
    JSCContext* js = jsc_value_get_context(message);
    JSCValue* value = echo_text.empty() ? jsc_value_new_null(js)
                      : echo_as_value   ? jsc_value_new_from_json(js, echo_text.c_str())
                                        : jsc_value_new_string(js, echo_text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
  };
  gulong id = g_signal_connect(content, "script-message-with-reply-received::zeltBenchEcho", G_CALLBACK(echo), nullptr);
  arrivals.clear();
  run_page(view, fmt::format("for (let i = 0; i <= {}; i++) {{ const t = await window.webkit.messageHandlers"
                             ".zeltBenchEcho.postMessage(null); {} }} return true;",
                             calls, after));
  g_signal_handler_disconnect(content, id);
  webkit_user_content_manager_unregister_script_message_handler(content, "zeltBenchEcho");
  return cycles(arrivals);
}

// The other way back that the web view has: a script message with no reply,
// answered by running `__zeltBenchAnswer(<answer>)` in the page, which the
// engine reads as JSON (the answer arrives parsed). `ascii` escapes every
// character outside ASCII, as the events' scripts do.
// `as_text` sends the answer's JSON as one string that the page parses, as
// the reply does.
std::vector<double> script_answers(WebKitWebView* view, int calls, bool ascii, bool as_text = false) {
  static std::string script;
  Json parsed = Json::parse(echo_text.empty() ? std::string("null") : echo_text);
  if (as_text) parsed = Json(dump_compact(parsed));
  script = "__zeltBenchAnswer(" + (ascii ? parsed.dump(-1, ' ', true) : dump_compact(parsed)) + ")";
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(content, "zeltBenchScript");
  auto answer = +[](WebKitUserContentManager*, JSCValue*, gpointer data) {
    arrivals.push_back(Clock::now());
    webkit_web_view_evaluate_javascript(static_cast<WebKitWebView*>(data), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  };
  gulong id = g_signal_connect(content, "script-message-received::zeltBenchScript", G_CALLBACK(answer), view);
  arrivals.clear();
  run_page(view, fmt::format("window.__zeltBenchAnswer = (v) => window.__zeltBenchResolve({});"
                             "for (let i = 0; i <= {}; i++) {{ const t = await new Promise((r) => {{"
                             " window.__zeltBenchResolve = r;"
                             " window.webkit.messageHandlers.zeltBenchScript.postMessage(null); }}); }}"
                             " return true;",
                             as_text ? "JSON.parse(v)" : "v", calls));
  g_signal_handler_disconnect(content, id);
  webkit_user_content_manager_unregister_script_message_handler(content, "zeltBenchScript");
  return cycles(arrivals);
}

// The bridge's own way with nothing behind it: the page hands a call as an
// event to a relay in another script world, which posts it (token and text)
// and hands the reply back as an event, answered at once with `echo_text`.
// With `own_world` false the same relay runs in the page's world: the
// difference is what the relay's own world (the token kept out of the page's
// reach) costs.
std::vector<double> relay_round_trips(WebKitWebView* view, int calls, bool own_world = true) {
  const char* world = own_world ? "zelt-bench-relay" : nullptr;
  const std::string key = own_world ? "apart" : "here";
  const std::string handler = "zeltBenchRelay_" + key;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Registered once per world and kept: the relay keeps the handler it found.
  static std::set<std::string> registered;
  if (registered.insert(handler).second)
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), world);
  auto echo = +[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) -> gboolean {
    arrivals.push_back(Clock::now());
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), echo_text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
  };
  gulong id = g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(echo),
                               nullptr);
  run_page(view,
           fmt::format("if (!window.__zeltBenchRelay) {{ window.__zeltBenchRelay = true;"
                       " const h = window.webkit.messageHandlers.{0};"
                       " window.addEventListener('zelt-bench-call-{1}', (e) => {{"
                       "  h.postMessage('a'.repeat(64) + e.detail).then((text) =>"
                       "   window.dispatchEvent(new CustomEvent('zelt-bench-answer-{1}', {{ detail: text }}))); }}); }}"
                       " return true;",
                       handler, key),
           world);
  arrivals.clear();
  run_page(view, fmt::format("if (!window.__zeltBenchAnswer_{1}) {{ window.__zeltBenchAnswer_{1} = true;"
                             " window.addEventListener('zelt-bench-answer-{1}',"
                             "  (e) => window.__zeltBenchResolve_{1}(JSON.parse(e.detail))); }}"
                             "for (let i = 0; i <= {0}; i++) await new Promise((r) => {{ window.__zeltBenchResolve_{1} = r;"
                             " const head = JSON.stringify({{ id: i, cmd: 'db_execute', headers: {{}}, raw: false }});"
                             " window.dispatchEvent(new CustomEvent('zelt-bench-call-{1}', {{ detail: head + '\\n{{}}' }})); }});"
                             "return true;",
                             calls, key));
  g_signal_handler_disconnect(content, id);
  return cycles(arrivals);
}

std::vector<double> page_calls(testing::ShellFixture& fx, WebKitWebView* view, const Case& c) {
  std::string call = fmt::format("window.__ZELT_IPC__.invoke({}, {})", Json(c.command).dump(), c.args.dump());
  // A few calls first, as a view makes them before the ones that count.
  run_page(view, fmt::format("for (let i = 0; i < 5; i++) await {}; return true;", call));
  arrivals.clear();
  fx.shell().set_call_observer([](std::string_view) { arrivals.push_back(Clock::now()); });
  run_page(view, fmt::format("for (let i = 0; i <= {}; i++) await {}; return true;", c.calls, call));
  fx.shell().set_call_observer(nullptr);
  return cycles(arrivals);
}

// `per_turn` calls made together in each turn of the page, as a view asks for
// its queries as it appears: the cycle of each turn, from its first call's
// arrival to the next turn's.
std::vector<double> page_turns(testing::ShellFixture& fx, WebKitWebView* view, const Case& c, int per_turn) {
  std::string call = fmt::format("window.__ZELT_IPC__.invoke({}, {})", Json(c.command).dump(), c.args.dump());
  std::string turn = fmt::format("Promise.all(Array.from({{ length: {} }}, () => {}))", per_turn, call);
  run_page(view, fmt::format("for (let i = 0; i < 5; i++) await {}; return true;", turn));
  arrivals.clear();
  int seen = 0;
  fx.shell().set_call_observer([&seen, per_turn](std::string_view) {
    if (seen++ % per_turn == 0) arrivals.push_back(Clock::now());
  });
  run_page(view, fmt::format("for (let i = 0; i <= {}; i++) await {}; return true;", c.calls, turn));
  fx.shell().set_call_observer(nullptr);
  return cycles(arrivals);
}

// The native call and the writing of its answer as the shell writes it for the page.
std::vector<double> native_texts(Core& core, const Case& c) {
  std::vector<double> out;
  for (int i = 0; i < c.calls; ++i) {
    auto start = Clock::now();
    Answer a = call_sync(core, c.command, c.args);
    std::string text = shell::answer_text(Json(1), std::move(a));
    out.push_back(ms_between(start, Clock::now()));
  }
  return out;
}

std::vector<double> native_calls(Core& core, const Case& c, std::size_t& bytes) {
  Answer first = call_sync(core, c.command, c.args);
  if (!first.ok) throw std::runtime_error(dump_compact(first.value));
  bytes = dump_compact(first.value).size();
  std::vector<double> out;
  for (int i = 0; i < c.calls; ++i) {
    auto start = Clock::now();
    Answer a = call_sync(core, c.command, c.args);
    out.push_back(ms_between(start, Clock::now()));
  }
  return out;
}

// Rows shaped like the front end's lists: ids, short texts, a longer one,
// numbers and stamps; about 650 bytes of JSON each.
void prepare_rows(Core& core) {
  auto run = [&](const std::string& sql) {
    Answer a = call_sync(core, "db_execute", Json{{"args", {{"sql", sql}, {"params", Json::array()}, {"method", "run"}}}});
    if (!a.ok) throw std::runtime_error(dump_compact(a.value));
  };
  run("CREATE TABLE bench_rows (id TEXT PRIMARY KEY, space_id TEXT, title TEXT, body TEXT, status TEXT, "
      "severity INTEGER, score REAL, created_at TEXT, updated_at TEXT, deleted INTEGER)");
  run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7000) "
      "INSERT INTO bench_rows SELECT printf('issue-%08d', i), 'space-personal', "
      "'Chamber pressure drifts after PM ' || i, "
      "'Observed on tool ' || (i % 37) || ': ' || hex(randomblob(150)) || ' – see the log of the last run.', "
      "CASE i % 3 WHEN 0 THEN 'open' WHEN 1 THEN 'investigating' ELSE 'closed' END, i % 5, i * 0.25, "
      "'2026-03-01T09:05:07.123Z', '2026-03-02T10:15:27.456Z', 0 FROM n");
}

Json select_rows(int limit) {
  return Json{{"args",
               {{"sql", "SELECT * FROM bench_rows ORDER BY id LIMIT ?"}, {"params", {limit}}, {"method", "all"}}}};
}

void print_row(const char* who, const Figures& f, std::size_t bytes) {
  std::printf("  %-12s p50 %8.3f ms  p90 %8.3f ms  p99 %8.3f ms  %8.1f MB/s\n", who, f.p50, f.p90, f.p99,
              f.p50 > 0 ? static_cast<double>(bytes) / (f.p50 / 1000.0) / 1e6 : 0.0);
}

// `only`: the cases whose title holds it (all when empty).
int run(std::string_view only) {
  testing::ShellFixture fx;
  WebKitWebView* view = fx.open_main();
  prepare_rows(fx.core());

  const Case cases[] = {
      {"data_dir (no work)", "data_dir", Json::object(), 1000},
      {"one row (SELECT 1)", "db_execute",
       Json{{"args", {{"sql", "SELECT 1 AS one"}, {"params", Json::array()}, {"method", "all"}}}}, 1000},
      {"about 16 KB", "db_execute", select_rows(32), 500},
      {"about 64 KB", "db_execute", select_rows(100), 200},
      {"about 4 MB", "db_execute", select_rows(6300), 20},
  };

  Figures empty = figures_of(script_round_trips(view, 1000));
  std::printf("empty script message round trip (1000): p50 %.3f ms  p90 %.3f ms  p99 %.3f ms\n", empty.p50, empty.p90,
              empty.p99);
  bool met = true;
  for (const Case& c : cases) {
    if (std::string_view(c.title).find(only) == std::string_view::npos) continue;
    std::size_t bytes = 0;
    Figures native = figures_of(native_calls(fx.core(), c, bytes));
    Figures page = figures_of(page_calls(fx, view, c));
    std::printf("%s, %d calls, answer %zu bytes\n", c.title, c.calls, bytes);
    print_row("native", native, bytes);
    Figures text = figures_of(native_texts(fx.core(), c));
    print_row("native+text", text, bytes);
    print_row("page", page, bytes);
    // The ways back the web view has, each with this answer, nothing else done.
    echo_text = dump_compact(call_sync(fx.core(), c.command, c.args).value);
    print_row("echo", figures_of(script_round_trips(view, c.calls)), bytes);
    print_row("echo+parse", figures_of(script_round_trips(view, c.calls, "JSON.parse(t);")), bytes);
    const std::string utf8 = echo_text;
    echo_text = Json::parse(utf8).dump(-1, ' ', true);
    Figures by_reply = figures_of(script_round_trips(view, c.calls, "JSON.parse(t);"));
    print_row("echo ascii", by_reply, bytes);
    echo_text = utf8;
    echo_as_value = true;
    print_row("echo value", figures_of(script_round_trips(view, c.calls)), bytes);
    echo_text = dump_ascii(Json::array({1, true, Json::parse(utf8)}));
    Figures relay = figures_of(relay_round_trips(view, c.calls));
    print_row("relay", relay, bytes);
    Figures relay_here = figures_of(relay_round_trips(view, c.calls, false));
    print_row("relay here", relay_here, bytes);
    echo_text = utf8;
    echo_as_value = false;
    print_row("script", figures_of(script_answers(view, c.calls, false)), bytes);
    Figures by_script = figures_of(script_answers(view, c.calls, true));
    print_row("script ascii", by_script, bytes);
    print_row("script text", figures_of(script_answers(view, c.calls, true, true)), bytes);
    echo_text.clear();
    // The bridge answers by reply below 16 KB and by script from there.
    const Figures& floor = bytes < 16 * 1024 ? by_reply : by_script;
    std::printf("  page / (native+text + its way back) = %.2f\n", page.p50 / (text.p50 + floor.p50));
    std::printf("  the relay's own world: %.3f ms a call (relay - relay here)\n", relay.p50 - relay_here.p50);
    if (bytes < 10000) {
      double bound = 5 * native.p50 + empty.p50;
      std::printf("  page / (5 x native + empty round trip) = %.2f (goal <= 1)\n", page.p50 / bound);
      if (std::string_view(c.command) == "db_execute") met = met && page.p50 <= bound;
    } else {
      std::printf("  page throughput / native throughput = %.2f (goal >= 0.5)\n", native.p50 / page.p50);
      met = met && native.p50 / page.p50 >= 0.5;
    }
  }
  // A view's five queries in one turn go as one message and come back together.
  const Case five{"five rows in one turn", "db_execute",
                  Json{{"args", {{"sql", "SELECT 1 AS one"}, {"params", Json::array()}, {"method", "all"}}}}, 200};
  if (std::string_view(five.title).find(only) != std::string_view::npos) {
    constexpr int kPerTurn = 5;
    Figures text = figures_of(native_texts(fx.core(), five));
    Figures turns = figures_of(page_turns(fx, view, five, kPerTurn));
    echo_text = Json::parse(dump_compact(call_sync(fx.core(), five.command, five.args).value)).dump(-1, ' ', true);
    Figures back = figures_of(script_round_trips(view, five.calls, "JSON.parse(t);"));
    echo_text.clear();
    std::printf("%s, %d turns of %d calls\n", five.title, five.calls, kPerTurn);
    print_row("native+text", text, 0);
    print_row("page turn", turns, 0);
    print_row("echo ascii", back, 0);
    std::printf("  page turn / (%d x native+text + one way back) = %.2f\n", kPerTurn,
                turns.p50 / (kPerTurn * text.p50 + back.p50));
  }
  std::printf("goals %s\n", met ? "met" : "not met");
  return 0;
}

}  // namespace
}  // namespace zelt

int main(int argc, char** argv) {
  try {
    return zelt::run(argc > 1 ? argv[1] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bridge bench failed: %s\n", e.what());
    return 1;
  }
}
