// The page's command calls as script messages through the relay: what reaches
// it (only the front end of "main" with the token), and answers and bytes
// that arrive whole, however large.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/bridge_script.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {
namespace {

// Posts a call as the relay does, from a script of the relay's world; the answer text, or the failure.
std::string post_from_relay_world(const std::string& token, const std::string& command) {
  Json head = {{"id", 7}, {"cmd", command}, {"headers", Json::object()}};
  return "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." +
         std::string(shell::kCallHandler) + ";"
         "if (!h) return 'no handler';"
         "try { return await h.postMessage(" + Json(token + head.dump() + "\n{}").dump() +
         "); } catch (e) { return 'failed ' + e; }";
}

void run_sql(Core& core, const std::string& sql) {
  Answer a = call_sync(core, "db_execute", Json{{"args", {{"sql", sql}, {"params", Json::array()}, {"method", "run"}}}});
  ASSERT_TRUE(a.ok) << dump_compact(a.value);
}

class BridgeRelayTest : public ::testing::Test {
 protected:
  ShellFixture fx;
};

TEST_F(BridgeRelayTest, OnlyTheFrontEndOfMainReachesTheRelay) {
  WebKitWebView* view = fx.open_main();
  const std::string refused = "[7,false,\"Command data_dir not allowed by ACL\"]";
  const std::string dir = path_text(fx.data_dir());
  struct Case {
    const char* who;
    const char* world;
    std::string token;
    Json expected;
  } cases[] = {
      {"the relay's world with the token", shell::kRelayWorld, fx.shell().token(),
       Json(dump_compact(Json::array({7, true, dir})))},
      {"the relay's world with another token", shell::kRelayWorld, std::string(64, 'a'), Json(refused)},
      {"the relay's world without a token", shell::kRelayWorld, "", Json("[null,false,\"The command call could not be read\"]")},
      {"the page's own world, even with the token", nullptr, fx.shell().token(), Json("no handler")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    auto r = run_js(view, post_from_relay_world(c.token, "data_dir"), c.world);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, c.expected);
  }
}

// A large answer to an accepted call is run as a script in the page's world,
// which the engine reads as JSON.parse reads the text: quotes, escapes and
// characters outside ASCII arrive as they were.
TEST_F(BridgeRelayTest, LargeAnswersRunInThePageReadAsTheirText) {
  WebKitWebView* view = fx.open_main();
  const Json args = {{"args",
                      {{"sql", "SELECT 'x\"__proto__\":' AS b, 'caf\u00e9 \\ \U0001F600' AS e, hex(zeroblob(12000)) AS pad"},
                       {"params", Json::array()},
                       {"method", "all"}}}};
  Answer native = call_sync(fx.core(), "db_execute", args);
  ASSERT_TRUE(native.ok);
  ASSERT_GT(dump_compact(native.value).size(), 16u * 1024);
  auto r = run_js(view, "return JSON.stringify(await window.__ZELT_IPC__.invoke('db_execute', " + args.dump() + "));");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Json(dump_compact(native.value)));
}

// As a script, a member named __proto__ would set the prototype where
// JSON.parse makes a member: only answers without one go as a script.
TEST(AnswerScriptTest, AMemberNamedProtoKeepsTheAnswerAText) {
  EXPECT_EQ(shell::answer_script(R"([1,true,{"a":"\"__proto__\":"}])"),
            std::optional<std::string>(R"(window.__ZELT_IPC__.answer([1,true,{"a":"\"__proto__\":"}]);)"));
  EXPECT_EQ(shell::answer_script(R"([1,true,{"__proto__":{"x":1}}])"), std::nullopt);
  EXPECT_EQ(shell::answer_script(R"([1,true,[{"b":2,"__proto__":3}]])"), std::nullopt);
}

TEST_F(BridgeRelayTest, ASecondWebViewHasNoRelayEvenInItsWorld) {
  fx.open_main();
  WebKitWebView* hidden = fx.shell().open_hidden_view("python-run-1", 800, 600);
  webkit_web_view_load_uri(hidden, "zelt-app://localhost/index.html");
  ASSERT_TRUE(wait_loaded(hidden));
  for (const char* world : {static_cast<const char*>(nullptr), shell::kRelayWorld}) {
    auto r = run_js(hidden, post_from_relay_world(fx.shell().token(), "data_dir"), world);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, Json("no handler"));
  }
}

// A previewed page in a frame of "main" that even knows the token and the
// names of the bridge's events gets no handler and no answer.
TEST_F(BridgeRelayTest, AFrameThatKnowsTheTokenGetsNoAnswer) {
  WebKitWebView* view = fx.open_main();
  auto page = fx.data_dir() / "html-preview" / "relay-probe.html";
  create_dirs(page.parent_path());
  Json head = {{"id", 1}, {"cmd", "data_dir"}, {"headers", Json::object()}};
  std::string call = Json(head.dump() + "\n{}").dump();
  write_file_atomic(page, "<!doctype html><script>(async () => {"
                          "const seen = [];"
                          "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." +
                              std::string(shell::kCallHandler) + ";"
                              "seen.push(h ? 'handler' : 'no handler');"
                              "window.addEventListener('" + shell::kAnswerEvent + "', (e) => seen.push(e.detail));"
                              "window.dispatchEvent(new CustomEvent('" + shell::kCallEvent + "', { detail: " + call +
                              " }));"
                              "try { parent.dispatchEvent(new CustomEvent('" + shell::kCallEvent + "', { detail: " +
                              call + " })); seen.push('reached the parent'); } catch (e) { seen.push('parent closed'); }"
                              "await new Promise((r) => setTimeout(r, 500));"
                              "parent.postMessage({ seen }, '*'); })();</script>");
  std::string js = "const url = 'asset://localhost/' + encodeURIComponent(" + Json(page.string()).dump() + ");" +
                   "return await new Promise((resolve) => {"
                   "  window.addEventListener('message', (e) => resolve(e.data.seen));"
                   "  const f = document.createElement('iframe');"
                   "  f.setAttribute('sandbox', 'allow-scripts'); f.src = url; document.body.appendChild(f);"
                   "  setTimeout(() => resolve('no answer'), 8000); });";
  auto r = run_js(view, js);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Json::parse(R"(["no handler", "parent closed"])"));
}

// Answers of several megabytes, with text outside ASCII, reach the page as the
// native call gives them; raw bytes reach the file service as they were sent.
TEST_F(BridgeRelayTest, LargeAnswersAndRawBytesArriveWhole) {
  WebKitWebView* view = fx.open_main();
  run_sql(fx.core(), "CREATE TABLE big (id INTEGER PRIMARY KEY, body TEXT)");
  run_sql(fx.core(),
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO big SELECT i, hex(randomblob(400)) || ' \"é\" 日本 😀 \\ ' || char(10) || i FROM n");
  const Json args = {{"args", {{"sql", "SELECT id, body FROM big ORDER BY id"}, {"params", Json::array()},
                               {"method", "all"}}}};
  Answer native = call_sync(fx.core(), "db_execute", args);
  ASSERT_TRUE(native.ok);
  const std::string expected = dump_compact(native.value);
  ASSERT_GT(expected.size(), 2'500'000u);
  auto r = run_js(view, "return JSON.stringify(await window.__ZELT_IPC__.invoke('db_execute', " + args.dump() + "));");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.value.is_string());
  EXPECT_EQ(r.value.get<std::string>().size(), expected.size());
  const std::string& got = r.value.get<std::string>();
  auto differs = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  EXPECT_TRUE(differs.first == got.end())
      << "first difference at " << (differs.first - got.begin()) << ": "
      << got.substr(differs.first - got.begin(), 40) << " vs " << expected.substr(differs.first - got.begin(), 40);

  auto target = fx.data_dir() / "documents" / "bytes.bin";
  create_dirs(target.parent_path());
  auto wrote = run_js(view,
                      "const bytes = new Uint8Array(3 * 1024 * 1024 + 5);"
                      "for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;"
                      "await window.__ZELT_IPC__.invoke('plugin:fs|write_file', bytes.subarray(5), { headers: {"
                      "  'Zelt-Path': encodeURIComponent(" + Json(path_text(target)).dump() + "),"
                      "  'Zelt-Options': encodeURIComponent('{}') } });"
                      "return true;");
  ASSERT_TRUE(wrote.ok) << wrote.error;
  auto bytes = read_file(target);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 3u * 1024 * 1024);
  bool same = true;
  for (std::size_t i = 0; i < bytes->size(); ++i)
    same = same && static_cast<unsigned char>((*bytes)[i]) == (((i + 5) * 7) & 255);
  EXPECT_TRUE(same);
}

// The calls a page makes in one turn go to the native side as one message, and
// each comes back as its own answer, as soon as it is ready: a quick answer
// does not wait for a slow one, and small, large, failing and late answers
// (one holding a text that must stay a text) all arrive as the native calls
// give them. A raw call made in the same turn goes on its own, after them.
TEST_F(BridgeRelayTest, CallsOfOneTurnGoTogetherAndEachAnswerComesWhenReady) {
  WebKitWebView* view = fx.open_main();
  auto sql = [](const std::string& text) {
    return Json{{"args", {{"sql", text}, {"params", Json::array()}, {"method", "all"}}}};
  };
  const Json slow = sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) "
                        "SELECT count(*), '{\"__proto__\":1}' FROM n");
  const Json large = sql("SELECT hex(zeroblob(20000))");
  const Json failing = sql("SELECT * FROM no_such_table");
  const Json small = sql("SELECT 'caf\u00e9', 2");
  std::vector<std::string> expected;
  for (const Json* args : {&slow, &large, &failing, &small}) {
    Answer a = call_sync(fx.core(), "db_execute", *args);
    expected.push_back(dump_compact(Json::array({a.ok, a.value})));
  }
  auto target = fx.data_dir() / "documents" / "turn.bin";
  create_dirs(target.parent_path());
  auto r = run_js(view,
                  // The window's own front end makes calls too: only the messages of this turn's count.
                  "const sent = [];"
                  "const seen = (e) => /zeroblob\\(20000\\)|turn\\.bin/.test(e.detail) && sent.push(e.detail.split('\\n').length);"
                  "window.addEventListener('" + std::string(shell::kCallEvent) + "', seen);"
                  "const order = [];"
                  "const call = (name, cmd, args, options) => window.__ZELT_IPC__.invoke(cmd, args, options).then("
                  "  (v) => (order.push(name), [true, v]), (e) => (order.push(name), [false, e]));"
                  "const all = Promise.all(["
                  "  call('slow', 'db_execute', " + slow.dump() + "),"
                  "  call('large', 'db_execute', " + large.dump() + "),"
                  "  call('failing', 'db_execute', " + failing.dump() + "),"
                  "  call('small', 'db_execute', " + small.dump() + "),"
                  "  call('dir', 'data_dir', {}),"
                  "  call('raw', 'plugin:fs|write_file', new Uint8Array([1, 2, 10, 3]), { headers: {"
                  "    'Zelt-Path': encodeURIComponent(" + Json(path_text(target)).dump() + "),"
                  "    'Zelt-Options': encodeURIComponent('{}') } })]);"
                  "const answers = await all;"
                  "window.removeEventListener('" + std::string(shell::kCallEvent) + "', seen);"
                  "return { sent, order, answers: answers.map((a) => JSON.stringify(a)) };");
  ASSERT_TRUE(r.ok) << r.error;
  // Five calls of JSON in one message (a head and a line each), then the raw
  // one alone: its head, then its bytes, which hold a line break of their own.
  EXPECT_EQ(r.value["sent"], Json::parse("[10, 3]"));
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.value["answers"][i], Json(expected[i])) << i;
  EXPECT_EQ(r.value["answers"][4], Json(dump_compact(Json::array({true, path_text(fx.data_dir())}))));
  EXPECT_EQ(r.value["answers"][5], Json("[true,null]"));
  // The quick one (answered in the dispatcher) did not wait for the slow one.
  const auto& order = r.value["order"];
  auto at = [&](const char* name) { return std::find(order.begin(), order.end(), Json(name)) - order.begin(); };
  EXPECT_LT(at("dir"), at("slow")) << order;
  EXPECT_EQ(read_file(target), std::optional<std::string>(std::string("\x01\x02\n\x03", 4)));
}

}  // namespace
}  // namespace zelt::testing
