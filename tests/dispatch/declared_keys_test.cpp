// The keys each table entry declares are the keys its body reads, in order and
// with their types: the command reference and `zeltctl commands --json` are
// made from the declarations.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "command_table/command_descriptions.h"
#include "command_table/command_table.h"
#include "dispatch/call_context.h"
#include "dispatch/records.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::TestCore;

// A value the key's decoder takes, for the keys before the one under test.
Json sample_of(const Json& type) {
  // Kinds missing from this list fail the test and yield null, so an entry that gets, say, a
  // record key before its last key needs a new case here.
  const std::string kind = type["kind"];
  if (kind == "text") return "x";
  if (kind == "integer" || kind == "number") return 1;
  if (kind == "channel") return "__CHANNEL__:1";
  ADD_FAILURE() << "no sample for a leading key of kind " << kind;
  return nullptr;
}

// A value the key's decoder refuses.
Json refused_by(const Json& type) { return type["kind"] == "boolean" ? Json("x") : Json(true); }

// Each key is tested in turn with a wrong value while the keys before it hold good ones. For
// declared keys a, b the calls are {a: wrong} and then {a: good, b: wrong}. A refusal that names b
// shows the body took a first and then read b as the declared type.
TEST(DeclaredKeysTest, EveryBodyReadsTheKeysItsEntryDeclaresInOrder) {
  TestCore t;
  int keys_checked = 0;
  for (const auto& entry : command_table()) {
    const Json keys = describe_keys(entry.keys);
    Json payload = Json::object();
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const Json& key = keys[k];
      const std::string name = key["name"];
      Json wrong = payload;
      wrong[name] = refused_by(key["type"]);
      const Answer answer = t.call(std::string(entry.name), wrong.dump());
      const std::string text = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
      EXPECT_FALSE(answer.ok) << entry.name;
      // rfind with position 0 finds the text at the very start or not at all, so this is a prefix
      // test. The decoder's message after the colon differs by type and is left open.
      EXPECT_EQ(text.rfind("invalid args `" + name + "` for command `" + std::string(entry.name) + "`: ", 0), 0u)
          << text;
      // The last key gets no sample because no later call needs one, which lets kinds unknown to
      // sample_of stand in last place.
      if (k + 1 < keys.size()) payload[name] = sample_of(key["type"]);
      ++keys_checked;
    }
  }
  // The total keeps the loop from passing with keys left out. Adding or removing a declared key in
  // the table changes this number.
  EXPECT_EQ(keys_checked, 108);
}

TEST(DeclaredKeysTest, AReadTheEntryDoesNotDeclareIsRefused) {
  TestCore t;
  // The payload does hold `feed`, so the refusal below can only come from the declaration and not
  // from a missing key.
  const Payload payload = Payload::from_json(Json{{"args", {{"org_id", "a"}}}, {"feed", "f"}});
  // The context is built by hand with one declared key, so no command body runs here.
  const CallContext ctx(*t, "sync_history", kKeys<Args<HistoryArgs>>, payload);
  EXPECT_EQ(ctx.args<HistoryArgs>().org_id, "a");
  try {
    (void)ctx.key<std::string>("feed");
    ADD_FAILURE() << "an undeclared key was read";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "command sync_history reads key feed, which its table entry does not declare");
  }
  // Here the key name is the declared one and only the type differs, which has its own message.
  try {
    (void)ctx.args<RestoreArgs>();
    ADD_FAILURE() << "a key was read as another type";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "command sync_history reads key args as another type than its table entry declares");
  }
}

TEST(DeclaredKeysTest, ACommandIsDescribedByItsRecordsMembers) {
  EXPECT_EQ(describe_command(*find_command("sync_history")), Json::parse(R"({
    "name": "sync_history", "runs": "task",
    "keys": [{"name": "args", "optional": false, "type": {"kind": "record", "name": "HistoryArgs", "members": [
      {"name": "org_id", "optional": false, "type": {"kind": "text"}},
      {"name": "limit", "optional": true, "type": {"kind": "integer", "name": "u32"}}]}}]})"));
  EXPECT_EQ(describe_command(*find_command("python_cancel")), Json::parse(R"({
    "name": "python_cancel", "runs": "dispatcher",
    "keys": [{"name": "ownerId", "optional": false, "type": {"kind": "text"}}]})"));
  // A choice names its texts, a nested record its members.
  const Json transaction = describe_command(*find_command("db_transaction"))["keys"][0]["type"];
  // The path goes through the `statements` member, whose type gives its element type under `of`.
  const Json statement = transaction["members"][0]["type"]["of"];
  EXPECT_EQ(statement["name"], "DbStatement");
  EXPECT_EQ(statement["members"][2]["type"], Json::parse(R"({"kind":"choice","of":["run","all","get","values"]})"));
  EXPECT_EQ(describe_command(*find_command("own_model_stream"))["keys"][0]["type"], Json::parse(R"({"kind":"channel"})"));
}

}  // namespace
}  // namespace zelt
