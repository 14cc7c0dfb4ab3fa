/*
 * Checks how a single runtime file gets into the runtime folder, either from a local HTTP server
 * or from a copy the application carries. A test prepares the folder or the server, calls fetch or
 * failure with the digest it wants enforced, and then looks at what is left: the file, its .part
 * neighbour, the requests the server recorded, and the byte count and events of the install
 * status. Because the test passes the digest, the same bytes can be made to match or not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/python/fetch_runtime_file.h"
#include "core/error.h"
#include "core/files.h"
#include "commands/python/runtime_test_support.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::sha256_hex;

struct FetchRuntimeFileTest : ::testing::Test {
  testing::TempDir resources;
  std::unique_ptr<testing::RuntimeOnServer> r;
  // Made from the core inside r and declared after it, so it is destroyed first.
  std::unique_ptr<python::FetchContext> ctx;

  void SetUp() override { start(); }

  // A runtime published by the server; with `own_copy`, the application
  // carries its own copy of the runtime too.
  void start(bool own_copy = false) {
    // Calling this again replaces the server, the core and the context that SetUp made. An empty
    // path stands for an application without its own copy.
    auto packages = testing::small_root_packages();
    r = std::make_unique<testing::RuntimeOnServer>(testing::stand_in_runtime(testing::test_lock(packages), packages),
                                                   own_copy ? resources.path() : fs::path());
    create_dirs(r->runtime_dir());
    ctx = std::make_unique<python::FetchContext>(python::install_fetch_context(**r->t));
  }
  // Index 1 has to stay pyodide.mjs, as messages expected below spell out that name.
  const testing::RuntimeFile& mjs() const { return r->runtime.core[1]; }
  fs::path own_copy_dir() const { return resources / "pyodide" / "314.0.7"; }

  void fetch(const std::string& name, const std::string& sha256) { python::fetch_runtime_file(name, sha256, *ctx); }
  // Turns an AppError into its text so that messages can be compared whole. Any other exception
  // escapes and fails the test, and a fetch that succeeds gives a text that no expected message
  // equals.
  std::string failure(const std::string& name, const std::string& sha256) {
    try {
      fetch(name, sha256);
    } catch (const AppError& e) {
      return e.display();
    }
    return "(no failure)";
  }
  std::uint64_t done_bytes() { return r->status()["done_bytes"].get<std::uint64_t>(); }
  bool exists(const std::string& name) const { return fs::exists(r->runtime_dir() / name); }
  std::string bytes_of(const std::string& name) const { return read_file_or_throw(r->runtime_dir() / name); }
};

// The kept file's bytes still count as done, so a resumed install arrives at the same total as a
// fresh one.
TEST_F(FetchRuntimeFileTest, AFileAlreadyThereWithItsDigestIsKeptWithoutARequest) {
  write_file_atomic(r->runtime_dir() / mjs().name, mjs().bytes);
  fetch(mjs().name, sha256_hex(mjs().bytes));
  EXPECT_EQ(r->server.hits(r->path_of(mjs().name)), 0);
  EXPECT_TRUE(r->runtime_events().empty());
  EXPECT_EQ(done_bytes(), mjs().bytes.size());
}

// Only the new file's bytes are counted; the older content adds nothing to the progress.
TEST_F(FetchRuntimeFileTest, AFileThereWithAnotherDigestIsReplacedByAVerifiedOne) {
  write_file_atomic(r->runtime_dir() / mjs().name, "an older module");
  fetch(mjs().name, sha256_hex(mjs().bytes));
  EXPECT_EQ(r->server.hits(r->path_of(mjs().name)), 1);
  EXPECT_EQ(bytes_of(mjs().name), mjs().bytes);
  EXPECT_FALSE(exists(mjs().name + ".part"));
  EXPECT_EQ(done_bytes(), mjs().bytes.size());
}

// One path is unknown to the server and one is served with status 500. The digest is well formed
// but plays no part, since the status decides before any content is compared.
TEST_F(FetchRuntimeFileTest, AFailedStatusNamesTheStatusAndTheAddressAndTouchesNoPartialFile) {
  r->server.serve(r->path_of("broken.whl"), "server trouble", 500, "text/plain");
  const struct {
    std::string name;
    int status;
  } cases[] = {{"missing.whl", 404}, {"broken.whl", 500}};
  for (const auto& c : cases) {
    EXPECT_EQ(failure(c.name, std::string(64, 'a')),
              "could not download " + c.name + ": HTTP status " + std::to_string(c.status) + " for " +
                  r->server.url(r->path_of(c.name)));
    EXPECT_FALSE(exists(c.name + ".part")) << c.name;
    EXPECT_FALSE(exists(c.name)) << c.name;
  }
  EXPECT_EQ(done_bytes(), 0u);
}

// Uses a core of its own, because the fixture's server would answer. Only the start of the message
// is compared, as the rest is the network layer's wording.
TEST_F(FetchRuntimeFileTest, NoServerIsCouldNotDownload) {
  testing::RefusingPort refusing;
  AppConfig config;
  config.python.download_base = refusing.url("/pyodide/v314.0.7/full/");
  testing::TestCore t(config);
  create_dirs(t.data_dir / "pyodide" / "314.0.7");
  auto refused_ctx = python::install_fetch_context(*t);
  try {
    python::fetch_runtime_file("numpy.whl", std::string(64, 'a'), refused_ctx);
    FAIL() << "a closed port answered";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display().rfind("could not download numpy.whl: ", 0), 0u) << e.display();
  }
  EXPECT_FALSE(fs::exists(t.data_dir / "pyodide" / "314.0.7" / "numpy.whl.part"));
}

// The download is compared with its digest before it may take the file's place, so a mismatch
// costs only the partial file and the older module stays readable.
TEST_F(FetchRuntimeFileTest, AWrongDigestKeepsNothingAndLeavesTheOlderFileAsItWas) {
  write_file_atomic(r->runtime_dir() / mjs().name, "the older module");
  EXPECT_EQ(failure(mjs().name, std::string(64, '0')),
            "pyodide.mjs did not match its pinned hash and was not kept");
  EXPECT_FALSE(exists(mjs().name + ".part"));
  EXPECT_EQ(bytes_of(mjs().name), "the older module");
}

// The server stops after 40,000 of 100,000 bytes. The digest given is that of the whole body, so
// the message has to come from the broken transfer and not from a mismatch.
TEST_F(FetchRuntimeFileTest, ABodyThatBreaksOffIsReportedAsSuch) {
  testing::TestHttpAnswer cut;
  cut.body = std::string(100'000, 'w');
  cut.cut_after = 40'000;
  r->server.serve(r->path_of("cut.whl"), cut);
  const std::string text = failure("cut.whl", sha256_hex(cut.body));
  EXPECT_EQ(text.rfind("the download of cut.whl broke off: ", 0), 0u) << text;
  // Something must follow the colon: the cause is part of the message.
  EXPECT_GT(text.size(), std::string("the download of cut.whl broke off: ").size());
  EXPECT_FALSE(exists("cut.whl"));
}

// No piece of data arrives here, yet the file must be created and the digest of zero bytes
// computed. In the second half the empty file on disk doesn't match the new digest, so it is
// fetched again, refused, and the file already there stays.
TEST_F(FetchRuntimeFileTest, AnEmptyBodyIsHashedLikeAnyOther) {
  r->server.serve(r->path_of("empty.whl"), "", 200, "application/octet-stream");
  fetch("empty.whl", sha256_hex(""));
  ASSERT_TRUE(exists("empty.whl"));
  EXPECT_EQ(fs::file_size(r->runtime_dir() / "empty.whl"), 0u);
  EXPECT_FALSE(exists("empty.whl.part"));

  EXPECT_EQ(failure("empty.whl", sha256_hex("something")), "empty.whl did not match its pinned hash and was not kept");
  EXPECT_FALSE(exists("empty.whl.part"));
  EXPECT_TRUE(exists("empty.whl"));
}

// Every event needs more than a million bytes since the last, so 3,500,000 bytes allow three at
// most. Getting all three means the pieces overshoot by less than 500,000 bytes together.
TEST_F(FetchRuntimeFileTest, ALargeDownloadSendsOneEventPerMillionBytes) {
  std::string big(3'500'000, '\0');
  // The pattern repeats every 251 bytes, a prime, so pieces of the usual power-of-two sizes that
  // were swapped or written twice would change the content.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
  r->server.serve(r->path_of("big.whl"), big, 200, "application/octet-stream");
  fetch("big.whl", sha256_hex(big));
  const auto events = r->runtime_events();
  ASSERT_EQ(events.size(), 3u);
  std::uint64_t last = 0;
  for (const Json& e : events) {
    const auto done = e["done_bytes"].get<std::uint64_t>();
    EXPECT_GT(done, last + 1'000'000);
    last = done;
  }
  // The bytes after the third event are counted although they send no event of their own.
  EXPECT_EQ(done_bytes(), big.size());
  EXPECT_EQ(bytes_of("big.whl"), big);
}

// The name would lead out of the runtime folder, so it is refused before a request is made.
TEST_F(FetchRuntimeFileTest, NamesThatAreNoRuntimeFileAreRefusedBeforeAnything) {
  EXPECT_EQ(failure("../escape.whl", std::string(64, 'a')), "not a runtime file name: ../escape.whl");
  EXPECT_TRUE(r->server.requests().empty());
}

// Copied files go through the same digest check and count towards the progress, but neither reach
// the server nor send events.
TEST_F(FetchRuntimeFileTest, AnOwnCopyIsCopiedAndNothingIsDownloaded) {
  start(/*own_copy=*/true);
  create_dirs(own_copy_dir());
  for (const auto& f : r->runtime.core) write_file_atomic(own_copy_dir() / f.name, f.bytes);
  for (const auto& f : r->runtime.core) fetch(f.name, sha256_hex(f.bytes));
  std::uint64_t total = 0;
  for (const auto& f : r->runtime.core) {
    EXPECT_EQ(bytes_of(f.name), f.bytes);
    EXPECT_FALSE(exists(f.name + ".part"));
    total += f.bytes.size();
  }
  EXPECT_TRUE(r->server.requests().empty());
  EXPECT_TRUE(r->runtime_events().empty());
  EXPECT_EQ(done_bytes(), total);
}

// The server has the right file in both cases and is still not asked: an application that carries
// the runtime has no fallback to the network. Nothing unverified reaches the runtime folder
// either.
TEST_F(FetchRuntimeFileTest, AnOwnCopyThatLacksAFileOrHoldsAnotherFailsWithoutADownload) {
  start(/*own_copy=*/true);
  create_dirs(own_copy_dir());
  EXPECT_EQ(failure(mjs().name, sha256_hex(mjs().bytes)),
            "this copy of Zelt carries the Python runtime, but pyodide.mjs is missing from it");
  write_file_atomic(own_copy_dir() / mjs().name, "not the pinned module");
  EXPECT_EQ(failure(mjs().name, sha256_hex(mjs().bytes)),
            "pyodide.mjs in the Python runtime this copy of Zelt carries does not match its pinned hash and was not used");
  EXPECT_FALSE(exists(mjs().name));
  EXPECT_FALSE(exists(mjs().name + ".part"));
  EXPECT_TRUE(r->server.requests().empty());
}

}  // namespace
}  // namespace zelt
