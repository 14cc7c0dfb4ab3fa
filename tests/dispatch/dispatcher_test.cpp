/*
 * Follows a command call from its name to its answer: the lookup in the table, the decoding of its
 * keys, and the thread that runs it and answers. dispatch_command returns whether the name was
 * found and hands the answer to a callback, which may run before it returns or later on another
 * thread. Tests that care only for the answer use the blocking helpers; those about threads pass
 * their own callback. Expected texts are compared whole, since a caller receives them as they are.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include "command_table/calls.h"
#include "command_table/command_table.h"
#include "command_table/dispatcher.h"
#include "core/db/slot.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::TestCore;

// Fails the running test if the call succeeded, but still returns the value, so that the
// comparison at the call site shows what came back.
std::string rejection(const Answer& a) {
  EXPECT_FALSE(a.ok);
  return a.value.is_string() ? a.value.get<std::string>() : a.value.dump();
}

TEST(CommandTableTest, HoldsEveryCommandOnce) {
  auto table = command_table();
  // Adding or removing a command changes this number.
  EXPECT_EQ(table.size(), 117u);
  std::set<std::string_view> names;
  int in_dispatcher = 0;
  for (const auto& c : table) {
    // insert reports false in `second` when the name is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    if (c.mode == RunMode::InDispatcher) ++in_dispatcher;
  }
  // Together with the three names below, this count shows that no other command runs in the
  // dispatcher.
  EXPECT_EQ(in_dispatcher, 3);
  for (auto name : {"python_cancel", "local_identity", "data_dir"})
    EXPECT_EQ(find_command(name)->mode, RunMode::InDispatcher) << name;
}

TEST(DispatcherTest, NamesMatchExactly) {
  TestCore t;
  EXPECT_EQ(rejection(t.call("DB_EXECUTE")), "Command DB_EXECUTE not found");
  // The name is neither trimmed nor changed in the message, hence the two spaces before "not".
  EXPECT_EQ(rejection(t.call("db_execute ")), "Command db_execute  not found");
  EXPECT_EQ(rejection(t.call("nope")), "Command nope not found");
  // An unknown name is told by the false return; the answer callback here is null.
  EXPECT_FALSE(dispatch_command(*t, Call{"nope", Payload::from_json(Json::object()), nullptr}));
}

TEST(DispatcherTest, KeyDecodingFailures) {
  TestCore t;
  struct Case {
    const char* command;
    const char* payload;
    const char* text;
  };
  // Each text is a fixed opening with the key and the command, followed by the reason: the
  // decoder's message, or a sentence of its own for a missing key. Payloads are given as text so
  // that the repeated `org_id` can be written at all. In the own_model_stream case the channel is
  // the first key read, so it is the one named.
  const Case cases[] = {
      {"sync_history", R"({"args":["x"]})",
       "invalid args `args` for command `sync_history`: invalid length 1, expected struct HistoryArgs with 2 "
       "elements"},
      {"sync_history", R"({})",
       "invalid args `args` for command `sync_history`: command sync_history missing required key args"},
      {"sync_history", R"({"args":{"org_id":"a","org_id":"b"}})",
       "invalid args `args` for command `sync_history`: duplicate field `org_id`"},
      {"sync_history", R"({"args":{"limit":5}})",
       "invalid args `args` for command `sync_history`: missing field `org_id`"},
      {"sync_history", R"({"args":"x"})",
       "invalid args `args` for command `sync_history`: invalid type: string \"x\", expected struct HistoryArgs"},
      {"sync_history", R"({"args":{"org_id":"a","limit":-1}})",
       "invalid args `args` for command `sync_history`: invalid value: integer `-1`, expected u32"},
      {"ws_write_binary", R"({"args":{"path":"a.bin","data":"AP8="}})",
       "invalid args `args` for command `ws_write_binary`: invalid type: string \"AP8=\", expected a sequence"},
      {"ws_write_binary", R"({"args":{"path":"a.bin","data":[1,256]}})",
       "invalid args `args` for command `ws_write_binary`: invalid value: integer `256`, expected u8"},
      {"own_model_stream", R"({"args":{},"onChunk":"nope"})",
       "invalid args `onChunk` for command `own_model_stream`: invalid channel value `nope`, expected a string in "
       "the `__CHANNEL__:ID` format"},
      {"python_cancel", R"({})",
       "invalid args `ownerId` for command `python_cancel`: command python_cancel missing required key ownerId"},
  };
  for (const auto& c : cases) EXPECT_EQ(rejection(t.call(c.command, c.payload)), c.text) << c.command << c.payload;
}

TEST(DispatcherTest, RecordsDecodeInBothFormsBeforeTheBody) {
  TestCore t;
  // Both forms reach the body, whose first check is who is signed in.
  EXPECT_EQ(rejection(t.call("sync_history", R"({"args":{"org_id":"a"}})")), "No one is signed in");
  // The array fills org_id with "a" and limit with 5.
  EXPECT_EQ(rejection(t.call("sync_history", R"({"args":["a",5]})")), "No one is signed in");
  EXPECT_EQ(rejection(t.call("sync_history", R"({"args":{"org_id":"a","limit":null,"other":1}})")),
            "No one is signed in");
}

TEST(DispatcherTest, BytesPayloadIsRefusedPerKey) {
  TestCore t;
  // A bytes payload has no keys to look up, so the first key read is refused, with another text
  // than a missing key gets.
  Answer a = call_sync(*t, "sync_history", Payload::from_bytes("raw"));
  EXPECT_EQ(rejection(a),
            "invalid args `args` for command `sync_history`: command sync_history expected a value for key args "
            "but the IPC call used a bytes payload");
}

TEST(DispatcherTest, InDispatcherCommandsAnswerBeforeReturning) {
  TestCore t;
  for (auto name : {"data_dir", "local_identity", "python_cancel"}) {
    bool answered = false;
    // python_cancel is the one of the three that declares a key, so it alone needs a payload with
    // something in it.
    Json payload = std::string_view(name) == "python_cancel" ? Json{{"ownerId", "o"}} : Json::object();
    std::thread::id answered_on;
    // The callback writes to locals by reference, which works because these commands answer before
    // dispatch_command returns.
    ASSERT_TRUE(dispatch_command(*t, Call{name, Payload::from_json(payload), [&](Answer a) {
                                   EXPECT_TRUE(a.ok) << a.value;
                                   answered = true;
                                   answered_on = std::this_thread::get_id();
                                 }}));
    EXPECT_TRUE(answered) << name;
    EXPECT_EQ(answered_on, std::this_thread::get_id());
  }
}

// The SQL function statement_thread() notes the thread its statement runs on.
thread_local bool statement_ran_here = false;
void note_statement_thread(sqlite3_context* context, int, sqlite3_value**) {
  // The flag is thread_local, so it is set only for the thread on which SQLite calls this
  // function, the one stepping the statement.
  statement_ran_here = true;
  sqlite3_result_int(context, 1);
}

TEST(DispatcherTest, TheSqlBridgeChangesThreadOnceAndAnswersFromTheConnectionsThread) {
  TestCore t;
  t.setup();
  {
    // SQLite registers a function on one connection only, so the commands below must use this same
    // connection to find it. The block ends the guard before they are dispatched.
    db::DatabaseGuard guard(t->database());
    ASSERT_EQ(sqlite3_create_function(guard.conn().raw(), "statement_thread", 0, SQLITE_UTF8, nullptr,
                                      note_statement_thread, nullptr, nullptr),
              SQLITE_OK);
  }
  // A single statement and a transaction are both tried, since they are separate commands.
  for (const auto& [name, payload] :
       {std::pair{"db_execute", Json{{"args", {{"sql", "SELECT statement_thread()"}, {"params", Json::array()},
                                               {"method", "get"}}}}},
        std::pair{"db_transaction",
                  Json{{"args", {{"statements", {{{"sql", "SELECT statement_thread()"}, {"params", Json::array()},
                                                  {"method", "all"}}}}}}}}}) {
    std::promise<std::pair<bool, Answer>> answered;
    auto answer = answered.get_future();
    ASSERT_TRUE(dispatch_command(*t, Call{name, Payload::from_json(payload), [&](Answer a) {
                                   // Runs on the answering thread and reads that thread's own
                                   // flag: true means the statement ran there too. The exchange
                                   // also clears the flag, or a second round answered on the same
                                   // thread could pass on what the first one left.
                                   answered.set_value({std::exchange(statement_ran_here, false), std::move(a)});
                                 }}));
    // Waits until the callback has run; until then the promise it refers to must stay alive.
    auto [on_the_statements_thread, result] = answer.get();
    ASSERT_TRUE(result.ok) << result.value;
    EXPECT_TRUE(on_the_statements_thread) << name;
    EXPECT_FALSE(statement_ran_here) << name;  // not on the caller's thread
  }
  // The addresses are compared because the question is which of the core's two pools is chosen,
  // not what the pool is like.
  EXPECT_EQ(&task_pool_of(*t, find_command("db_execute")), &t->blocking());
  EXPECT_EQ(&task_pool_of(*t, find_command("sync_history")), &t->tasks());
}

TEST(DispatcherTest, CommandsWithoutKeysIgnoreThePayload) {
  TestCore t;
  // Even an `args` of null raises no complaint, because a command without declared keys reads
  // none.
  Answer a = t.call("data_dir", R"({"anything":[1,2],"args":null})");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value.get<std::string>(), t.data_dir.string());
  // This refusal comes from the command's own body, which shows that the unexpected key did not
  // stop the call earlier.
  EXPECT_EQ(rejection(t.call("update_install", R"({"x":1})")), "No update is waiting: check for updates first.");
}

}  // namespace
}  // namespace zelt
