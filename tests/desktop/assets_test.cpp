/*
 * Packs a small web build and checks how its files are stored, looked up and served. The fixture
 * writes the files to a temporary folder, packs that folder and builds a table from the pack, so
 * one set of bytes can be followed from disk to response. The serving tests also pass a short
 * policy and a logger whose lines are captured. The PolicyTest cases do without the fixture and
 * check the full policy text and the application context.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "core/log.h"
#include "desktop/app_context.h"
#include "desktop/asset_pack.h"
#include "desktop/asset_service.h"
#include "support/test_core.h"

namespace zelt::desktop {
namespace {

using zelt::testing::TempDir;

// A small build folder packed as the build does, with a table over it.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("index.html", "<!doctype html><title>Zelt</title><script type=\"module\" src=\"/assets/app.js\"></script>");
    write("assets/app.js", "console.log('app');");
    // The same bytes as app.js on purpose: the hash tests expect one source for each script file,
    // so this one gives a duplicate.
    write("assets/copy.js", "console.log('app');");
    write("assets/style.css", "body{margin:0}");
    // The length is given because the bytes hold a NUL: without it the string would end after
    // "wOF2", 4 bytes instead of 10.
    write("assets/font.woff2", std::string("wOF2\x00\x01\x02\x03\xff\xfe", 10));
    write("docs/index.html", "<p>docs</p>");
    // The inline script and style give this page two sources of its own, beside those of the
    // script files.
    write("about.html", "<p>about</p><script>inline()</script><style>p{}</style>");
    pack = pack_folder(dist.path(), 9);
    std::vector<AssetEntry> entries;
    for (const auto& a : pack.assets) entries.push_back({a.key, a.stored, a.unpacked_size});
    table = AssetTable(entries, pack.script_hashes, pack.page_sources);
    log.add_sink(capture);
  }
  void write(const std::string& rel, const std::string& bytes) {
    create_dirs((dist / rel).parent_path());
    write_file_atomic(dist / rel, bytes);
    // Kept as the expected contents, so a file added in SetUp is covered by the round trip without
    // further changes.
    files[rel] = bytes;
  }
  std::string policy = "default-src 'self'; script-src 'self'; object-src 'none'";
  TempDir dist;
  std::map<std::string, std::string> files;
  AssetPack pack;
  AssetTable table;
  Logger log;
  std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
};

TEST_F(AssetsTest, EveryFileRoundTripsUnderItsKey) {
  ASSERT_EQ(pack.assets.size(), files.size());
  for (const auto& [rel, bytes] : files) {
    auto got = table.get("/" + rel);
    ASSERT_TRUE(got) << rel;
    EXPECT_EQ(*got, bytes) << rel;
  }
  EXPECT_FALSE(table.get("index.html"));  // keys carry the leading "/"
  EXPECT_FALSE(table.get("/INDEX.HTML"));
  // A compressed font is still one brotli stream, a few bytes larger.
  for (const auto& a : pack.assets) {
    if (a.key == "/assets/font.woff2") {
      // Ten bytes are too few to win back what the stream format itself costs.
      EXPECT_GT(a.stored.size(), a.unpacked_size);
    }
  }
}

TEST_F(AssetsTest, StreamsUseAFourMebibyteWindow) {
  // The first bits of a brotli stream give the window: 22 is 0b0111 after the
  // marker bit, read from the first byte as (b >> 1) & 7 == 5 (WBITS = 17 + 5).
  for (const auto& a : pack.assets) {
    unsigned char b = static_cast<unsigned char>(a.stored[0]);
    // A clear first bit would mean a window of 16 bits, and the next three bits would then not
    // hold its size.
    ASSERT_EQ(b & 1, 1) << a.key;
    EXPECT_EQ(17 + ((b >> 1) & 7), 22) << a.key;
  }
}

TEST_F(AssetsTest, ScriptHashesAndPageSources) {
  std::string h = sha256_source("console.log('app');");
  EXPECT_EQ(h.rfind("'sha256-", 0), 0u);
  EXPECT_EQ(h.back(), '\'');
  // Two identical scripts give their source twice.
  EXPECT_EQ(pack.script_hashes, (std::vector<std::string>{h, h}));
  // index.html has no inline code, so its list is just the two file hashes; about.html below adds
  // its own two after them, script before style.
  EXPECT_EQ(table.csp_hashes("/index.html"), (std::vector<std::string>{h, h}));
  auto about = table.csp_hashes("/about.html");
  ASSERT_EQ(about.size(), 4u);
  EXPECT_EQ(about[2], sha256_source("inline()"));
  EXPECT_EQ(about[3], sha256_source("p{}"));
  // A fixed digest of a known input: the other checks compare sha256_source with itself and would
  // miss a wrong hash or encoding.
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

// A path may name a file exactly, lack its ".html" ("/about") or name a folder with an index page
// ("/docs", with or without the last slash). Escapes are decoded first, so "%2E" finds app.js.
// What matches nothing gets the root page, which lets the app's own routes load.
TEST_F(AssetsTest, ServingOrderAndFallback) {
  struct Case {
    const char* path;
    const char* key;
    bool fallback;
  };
  const Case cases[] = {
      {"/", "/index.html", false},
      {"", "/index.html", false},
      {"/assets/style.css", "/assets/style.css", false},
      {"/about", "/about.html", false},
      {"/docs", "/docs/index.html", false},
      {"/docs/", "/docs/index.html", false},
      {"/assets/app%2Ejs", "/assets/app.js", false},
      {"/spaces/42/issues", "/index.html", true},
  };
  for (const auto& c : cases) {
    auto served = serve_app_asset(table, policy, c.path, log);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
  }
  EXPECT_TRUE(capture->contains(LogLevel::Warn, "Asset `spaces/42/issues` not found; fallback to index.html"));
  // Just the last row may log: finding a page by a shortened path is no fallback and must stay
  // silent.
  EXPECT_EQ(capture->lines().size(), 1u);
}

TEST_F(AssetsTest, PagesCarryThePolicyWithTheScriptSources) {
  auto page = serve_app_asset(table, policy, "/", log);
  std::string h = sha256_source("console.log('app');");
  // The sources go at the end of script-src, before its semicolon, and the duplicate is kept. The
  // other directives stay as they were.
  EXPECT_EQ(page->csp, "default-src 'self'; script-src 'self' " + h + " " + h + "; object-src 'none'");
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  auto css = serve_app_asset(table, policy, "/assets/style.css", log);
  // The stylesheet is no page, so it carries no policy.
  EXPECT_FALSE(css->csp);
  EXPECT_EQ(css->content_type, "text/css; charset=utf-8");
  EXPECT_EQ(serve_app_asset(table, policy, "/assets/app.js", log)->content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("x.wasm"), "application/wasm");
  EXPECT_EQ(content_type_for("x.woff2"), "font/woff2");
}

TEST(PolicyTest, TheConfiguredPolicy) {
  AppConfig config;
  // The domain lands in three places, once in img-src and twice in connect-src: 33 of the 424
  // characters counted below.
  config.hosted_domain = "example.com";
  std::string csp = content_security_policy(config);
  EXPECT_EQ(csp,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "img-src 'self' data: blob: asset: http://asset.localhost https://*.example.com; "
            "connect-src 'self' blob: ipc: http://ipc.localhost https://*.example.com wss://*.example.com; "
            "media-src 'self' asset: http://asset.localhost; frame-src 'self' asset: http://asset.localhost; "
            "object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
  // Eleven directives, 424 characters with a domain of eleven.
  EXPECT_EQ(csp.size(), 424u);
  // Ten semicolons part eleven directives, so none follows the last.
  EXPECT_EQ(std::count(csp.begin(), csp.end(), ';'), 10);
}

TEST(PolicyTest, ContextNeedsThePage) {
  AssetTable empty;
  EXPECT_THROW(build_app_context(empty), std::runtime_error);
}

TEST(PolicyTest, ContextValues) {
  std::string stored = brotli_compress("<html></html>", 5);
  // The third value is the unpacked size, the 13 characters of "<html></html>"; it must change
  // with that text. This one page is enough for the context to be built.
  AssetTable table({{"/index.html", stored, 13}}, {}, {});
  AppContext ctx = build_app_context(table);
  EXPECT_EQ(ctx.main_window.label, "main");
  EXPECT_EQ(ctx.main_window.width, 1440);
  EXPECT_EQ(ctx.main_window.height, 900);
  EXPECT_EQ(ctx.main_window.min_width, 900);
  EXPECT_EQ(ctx.main_window.min_height, 600);
  EXPECT_TRUE(ctx.main_window.center);
  EXPECT_EQ(ctx.main_window.title, "");
  EXPECT_FALSE(ctx.main_window.native_drag_drop);
  EXPECT_EQ(ctx.package.version, "0.3.4");
  EXPECT_EQ(ctx.config.product_name, "Zelt");
  EXPECT_EQ(ctx.plugins["deep-link"]["desktop"]["schemes"], Json::array({"zelt"}));
  EXPECT_EQ(ctx.asset_scope.size(), 6u);
}

}  // namespace
}  // namespace zelt::desktop
