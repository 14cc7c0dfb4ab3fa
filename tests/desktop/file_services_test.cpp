/*
 * Drives the fs, path and app services with hand-built ServiceCall values and compares the answers
 * with what is on disk. Most commands take their input from JSON args, while the writes take raw
 * bytes in the body and percent-encoded headers. For fs calls the second argument is the data
 * directory that bounds the paths. A refused path throws AppError, whereas an fs command that the
 * service does not answer gives an empty optional.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/error.h"
#include "core/files.h"
#include "desktop/asset_table.h"
#include "desktop/file_services.h"
#include "support/test_core.h"

namespace zelt::desktop {
namespace {

using zelt::testing::TempDir;

// Fits commands whose whole input is in args. Writes need a body and headers, so the tests build
// those by hand.
ServiceCall fs_call(const std::string& command, Json args) {
  ServiceCall c;
  c.owner = "fs";
  c.command = command;
  c.args = std::move(args);
  return c;
}

TEST(FileServicesTest, WritesAndReadsInsideTheDataDirectory) {
  TempDir root;
  auto data = root / "data";
  create_dirs(data);
  auto dir = (data / "documents" / "d1").string();
  // A null Json is the answer of a command that succeeded without a result, which differs from an
  // empty optional.
  EXPECT_EQ(*call_file_service(fs_call("mkdir", {{"path", dir}, {"options", {{"recursive", true}}}}), data), Json());
  ServiceCall write;
  write.owner = "fs";
  write.command = "write_file";
  // The length 3 is needed because the bytes begin with a zero, and a string built from the
  // pointer alone would be empty.
  write.body = std::string("\x00\x01\xff", 3);
  // %2F stands for the leading slash that substr(1) cuts off, so the path is right only if the
  // service decodes the header. The unencoded blank in the name must come through unchanged.
  write.headers["zelt-path"] = "%2F" + (data / "documents/d1/a b.bin").string().substr(1);
  EXPECT_EQ(*call_file_service(write, data), Json());
  EXPECT_EQ(read_file(data / "documents/d1/a b.bin"), std::string("\x00\x01\xff", 3));
  // Decodes to {"append":true}. The same call is sent again with its path and body, so the file
  // grows from 3 to 6 bytes.
  write.headers["zelt-options"] = "%7B%22append%22%3Atrue%7D";
  call_file_service(write, data);
  EXPECT_EQ(read_file(data / "documents/d1/a b.bin")->size(), 6u);

  auto bytes = *call_file_service(fs_call("read_file", {{"path", (data / "documents/d1/a b.bin").string()}}), data);
  // Bytes come back as a JSON array of numbers from 0 to 255, so 0xff reads as 255 and zero bytes
  // are kept.
  EXPECT_EQ(bytes, Json::parse("[0,1,255,0,1,255]"));
  EXPECT_EQ(*call_file_service(fs_call("exists", {{"path", dir}}), data), Json(true));
  auto listing = *call_file_service(fs_call("read_dir", {{"path", dir}}), data);
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0]["name"], Json("a b.bin"));
  EXPECT_EQ((*call_file_service(fs_call("stat", {{"path", dir}}), data))["isDirectory"], Json(true));
}

TEST(FileServicesTest, RefusesPathsOutsideTheScope) {
  TempDir root;
  auto data = root / "data";
  create_dirs(data);
  write_file_atomic(root / "outside.txt", "secret");
  // Caught by hand because the message is compared as well: it repeats the path as the caller gave
  // it.
  try {
    call_file_service(fs_call("read_text_file", {{"path", (root / "outside.txt").string()}}), data);
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "forbidden path: " + (root / "outside.txt").string());
  }
  ServiceCall write;
  write.owner = "fs";
  write.command = "write_text_file";
  // As text this path starts with the data directory, but the ".." leads out of it, so comparing
  // prefixes would not be enough.
  write.headers["zelt-path"] = (data / "../outside.txt").string();
  EXPECT_THROW(call_file_service(write, data), AppError);
  EXPECT_EQ(read_file(root / "outside.txt"), "secret");
  EXPECT_FALSE(call_file_service(fs_call("remove", {{"path", data.string()}}), data));
}

TEST(FileServicesTest, PlantedLinksCarryNoWriteOutside) {
  TempDir root;
  auto data = root / "data";
  create_dirs(data);
  create_dirs(root / "outside");
  write_file_atomic(root / "outside/kept.txt", "kept");
  // A dangling link (its target would be created) and a predictable temporary name.
  std::filesystem::create_symlink(root / "outside/new.txt", data / "notes.txt");
  std::filesystem::create_symlink(root / "outside/kept.txt", data / "state.json.tmp");

  // Each mode has to refuse the link by itself. The check after the loop would show a target
  // created by either pass.
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    ServiceCall write;
    write.owner = "fs";
    write.command = "write_text_file";
    write.body = "planted";
    write.headers["zelt-path"] = (data / "notes.txt").string();
    if (append) write.headers["zelt-options"] = "%7B%22append%22%3Atrue%7D";
    EXPECT_THROW(call_file_service(write, data), AppError);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "outside/new.txt"));

  // The name state.json.tmp is already taken by a link to kept.txt. A writer that opened that name
  // would overwrite the file outside, so kept.txt is read back below.
  write_file_atomic(data / "state.json", "{}");
  EXPECT_EQ(read_file(data / "state.json"), "{}");
  EXPECT_EQ(read_file(root / "outside/kept.txt"), "kept");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(data)) names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order. The list shows that both links are still there and
  // that no temporary file was left behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "state.json", "state.json.tmp"}));
}

TEST(FileServicesTest, PathsAndIdentity) {
  TempDir root;
  ServiceCall c;
  c.owner = "path";
  c.command = "resolve_directory";
  // "AppData" stands for the directory passed in, with nothing appended to it.
  c.args = {{"directory", "AppData"}};
  EXPECT_EQ(*call_path_service(c, root.path()), Json(root.path().string()));
  c.command = "join";
  c.args = {{"paths", {"/a", "b", "c.png"}}};
  EXPECT_EQ(*call_path_service(c, root.path()), Json("/a/b/c.png"));
  AppContext ctx;
  // Just the version is filled in, and the name below comes out without the test supplying one.
  ctx.package.version = "0.3.4";
  ServiceCall app;
  app.owner = "app";
  app.command = "version";
  EXPECT_EQ(*call_app_service(app, ctx), Json("0.3.4"));
  app.command = "name";
  EXPECT_EQ(*call_app_service(app, ctx), Json("Zelt"));
}

}  // namespace
}  // namespace zelt::desktop
