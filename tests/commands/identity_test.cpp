/*
 * Exercises the local_identity command and login_name() from the outside. Most cases build a fresh
 * TestCore, call the command, then compare its answer with identity.json in that core's data
 * directory. Cases about existing content or a blocked directory must prepare the disk before the
 * first call. The login cases need no core: they set environment variables through a guard and ask
 * login_name() directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "commands/identity.h"
#include "core/files.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::TestCore;

// Applies the listed variables for the guard's lifetime and puts the earlier state back at scope
// end. A null value means unset, which keeps "unset" distinct from "set to empty".
class EnvGuard {
 public:
  explicit EnvGuard(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (auto [name, value] : values) {
      const char* old = std::getenv(name);
      // The old value is copied into a string before setenv, because the pointer from getenv may
      // stop being valid once the variable changes.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
  }
  ~EnvGuard() {
    // Restores in listing order, so a name should appear once per guard; with a repeat, the last
    // write would be the value set by its first entry.
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(IdentityTest, MadeOnceThenKept) {
  TestCore t;
  Answer first = t.call("local_identity");
  ASSERT_TRUE(first.ok) << first.value;
  Answer second = t.call("local_identity");
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(first.value["id"], second.value["id"]);
  EXPECT_EQ(first.value["created_at"], second.value["created_at"]);
  EXPECT_EQ(first.value["id"].get<std::string>().size(), 36u);
  // Members in the order id, login, created_at.
  auto it = first.value.begin();
  EXPECT_EQ(it.key(), "id");
  EXPECT_EQ((++it).key(), "login");
  EXPECT_EQ((++it).key(), "created_at");

  auto text = read_file(t.data_dir / "identity.json");
  ASSERT_TRUE(text);
  // The login is in the answer but not in the file, so a changed account name needs no rewrite.
  // The comparison also fixes the two-space indent and the missing final newline.
  EXPECT_EQ(*text, "{\n  \"id\": \"" + first.value["id"].get<std::string>() + "\",\n  \"created_at\": \"" +
                       first.value["created_at"].get<std::string>() + "\"\n}");
  EXPECT_FALSE(std::filesystem::exists(t.data_dir / "identity.json.tmp"));
}

TEST(IdentityTest, StoredFilesAcceptedOrReplaced) {
  struct Case {
    const char* stored;
    bool kept;
  };
  // A stored file is kept when it parses strictly and has a non-blank id and a created_at, which
  // may be empty or free text. A two-element array counts as id and created_at by position. A
  // missing member, a repeated key, trailing text or an empty file leads to a new identity.
  const Case cases[] = {
      {R"({"id":"abc","created_at":"","extra":1})", true},
      {R"(["abc","whenever"])", true},
      {R"({"id":"   ","created_at":"x"})", false},
      {"{\"id\":\"\u00a0\u3000\",\"created_at\":\"x\"}", false},  // blank in the Unicode sense
      {R"({"id":"abc"})", false},
      {R"({"id":"abc","created_at":"x"} trailing)", false},
      {R"({"id":"abc","id":"abd","created_at":"x"})", false},
      {"", false},
  };
  for (const auto& c : cases) {
    TestCore t;
    create_dirs(t.data_dir);
    write_file_atomic(t.data_dir / "identity.json", c.stored);
    Answer a = t.call("local_identity");
    ASSERT_TRUE(a.ok);
    if (c.kept) {
      EXPECT_EQ(a.value["id"], "abc") << c.stored;
      EXPECT_EQ(*read_file(t.data_dir / "identity.json"), c.stored) << "a valid file is never rewritten";
    } else {
      EXPECT_NE(a.value["id"], "abc") << c.stored;
      EXPECT_EQ(a.value["id"].get<std::string>().size(), 36u);
    }
  }
}

TEST(IdentityTest, LoginFromTheEnvironment) {
  struct Case {
    const char* user;
    const char* username;
    const char* logname;
    const char* login;
  };
  // The order is USER, USERNAME, LOGNAME, and the first usable value wins after trimming. In the
  // first case USER is blank, so " ana " gives "ana" and "bob" is not reached. With nothing usable
  // the answer is "you".
  const Case cases[] = {
      {"  ", " ana ", "bob", "ana"},
      {nullptr, nullptr, nullptr, "you"},
      {"", nullptr, "\tbob\n", "bob"},
      // Blanks in the Unicode sense count as blank, and are trimmed.
      {"\u00a0\u3000", "\u2003ana\u00a0", nullptr, "ana"},
      // A value that is not UTF-8 text counts as not set.
      {"\xff\xfe", nullptr, "bob", "bob"},
      {"\xc3", nullptr, nullptr, "you"},
  };
  for (const auto& c : cases) {
    EnvGuard env({{"USER", c.user}, {"USERNAME", c.username}, {"LOGNAME", c.logname}});
    EXPECT_EQ(login_name(), c.login) << (c.user ? c.user : "(unset)");
  }
}

TEST(IdentityTest, FirstCallsAtOnceAgreeOnOneIdentity) {
  TestCore t;
  // Sized before the threads start, so each thread writes its own element without a lock and the
  // vector never reallocates under them.
  std::vector<std::string> ids(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ids.size(); ++i)
    threads.emplace_back([&, i] {
      Answer a = t.call("local_identity");
      // A failed call leaves its error text in the slot, so the comparisons after the join show
      // what went wrong.
      ids[i] = a.ok ? a.value["id"].get<std::string>() : "failed: " + a.value.dump();
    });
  for (auto& th : threads) th.join();
  for (const auto& id : ids) EXPECT_EQ(id, ids[0]);
  EXPECT_EQ(ids[0].size(), 36u);
}

TEST(IdentityTest, UnwritableDirectoryIsAnIoError) {
  TestCore t;
  std::filesystem::create_directories(t.data_dir.parent_path());
  // A regular file at the directory's path blocks creation even for root, which removed write
  // permissions would not.
  write_file_atomic(t.data_dir, "a plain file where the folder should be");
  Answer a = t.call("local_identity");
  ASSERT_FALSE(a.ok);
  EXPECT_EQ(a.value.get<std::string>().rfind("IO error: ", 0), 0u) << a.value;
}

}  // namespace
}  // namespace zelt
