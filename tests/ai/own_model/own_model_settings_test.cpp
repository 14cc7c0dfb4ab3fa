/*
 * These tests check what saving, reading and forgetting the own model's settings leave behind in
 * two places: the settings file, and one keychain entry that holds the key together with its
 * address. The two belong together, because a stored key counts only while its address equals the
 * saved one. Tests therefore prepare state through the saving command, or by writing the file or
 * the entry directly, and then compare the answer with both places. The parser's test needs no
 * core and goes through text alone.
 */
#include <gtest/gtest.h>

#include "ai/own_model/own_model_config.h"
#include "ai/own_model/own_model_fixture.h"

namespace zelt {
namespace {

using testing::bound_key;
using testing::own_model_secret;
using testing::put_own_model_secret;
using testing::set_config_payload;
using testing::settings_file;
using testing::write_settings_file;

// An address on this computer, so a key may be saved with it over plain http.
const char* kLocal = "http://localhost:8080/v1";

// Holds just the two required fields, so the others take their defaults.
Json config_with(const std::string& base_url, const std::string& model = "m") {
  return Json{{"base_url", base_url}, {"model", model}};
}

// GoogleTest builds a new fixture object for each test, so no file or key carries over from one
// test to another.
struct OwnModelSettingsTest : ::testing::Test {
  std::unique_ptr<testing::TestCore> t = testing::core_without_traffic();

  Answer set(const Json& config, const std::optional<std::string>& key = std::nullopt) {
    return t->call("own_model_set_config", set_config_payload(config, key));
  }
  Answer status() { return t->call("own_model_status"); }
};

// Of the two null values, "reason" is dropped from the saved check while "context_window" is
// written out as null.
TEST_F(OwnModelSettingsTest, TheAddressAndModelAreSavedTrimmedAsAPrettyFileAndAnsweredCompactly) {
  Json config = config_with(" http://localhost:8080/v1/// ", " m ");
  config["last_check"] = {{"state", "ok"}, {"reason", nullptr}, {"window", 8192}, {"at", "2026-03-01T09:05:07Z"}};
  // A field the settings do not know is accepted and left out of both the answer and the file.
  config["future_flag"] = true;
  Answer saved = set(config);
  ASSERT_TRUE(saved.ok) << saved.value;
  const std::string expected_config =
      R"({"base_url":"http://localhost:8080/v1","model":"m","max_tokens_field":"max_tokens","context_window":null,)"
      R"("vision":false,"tools":true,"last_check":{"state":"ok","window":8192,"at":"2026-03-01T09:05:07Z"}})";
  // Comparing text, not parsed values, also fixes the order of the fields.
  EXPECT_EQ(dump_compact(saved.value), R"({"config":)" + expected_config + R"(,"has_key":false})");
  EXPECT_EQ(settings_file(*t),
            "{\n  \"base_url\": \"http://localhost:8080/v1\",\n  \"model\": \"m\",\n  \"max_tokens_field\": "
            "\"max_tokens\",\n  \"context_window\": null,\n  \"vision\": false,\n  \"tools\": true,\n  "
            "\"last_check\": {\n    \"state\": \"ok\",\n    \"window\": 8192,\n    \"at\": \"2026-03-01T09:05:07Z\"\n  "
            "}\n}");
  // status() has to give the same answer as the save did, key state included.
  EXPECT_EQ(dump_compact(status().value), dump_compact(saved.value));
}

// Accepted texts are written out again, so each case shows both what is read and which defaults
// are filled in. A refused text gives no settings at all, not a partial result.
TEST(OwnModelConfigTest, TheFileIsReadStrictlyWithItsDefaults) {
  struct Case {
    const char* text;
    const char* read;  // nullptr: nothing saved
  };
  // Missing optional fields get defaults and unknown ones are dropped, but a wrong type, a
  // repeated field, a trailing comma, text after the object or a byte that is not UTF-8 refuses
  // the whole text. A context window has to fit in 32 unsigned bits: 4294967296 is 2^32, one more
  // than the largest value. A last_check may be null, but one with a state and no "at" is refused.
  const Case cases[] = {
      {R"( {"base_url":"http://h/v1","model":"m"} )",
       R"({"base_url":"http://h/v1","model":"m","max_tokens_field":"max_tokens","context_window":null,"vision":false,"tools":true})"},
      {R"({"model":"m","base_url":"http://h/v1","tools":false,"vision":true,"context_window":4096,"max_tokens_field":"both","last_check":null,"x":[1]})",
       R"({"base_url":"http://h/v1","model":"m","max_tokens_field":"both","context_window":4096,"vision":true,"tools":false})"},
      {R"({"base_url":"http://h/v1","model":"m","last_check":{"state":"failed","reason":"refused","read":null,"at":"t"}})",
       R"({"base_url":"http://h/v1","model":"m","max_tokens_field":"max_tokens","context_window":null,"vision":false,"tools":true,"last_check":{"state":"failed","reason":"refused","at":"t"}})"},
      {R"({"base_url":"http://h/v1","model":"m",})", nullptr},
      {R"({"base_url":"http://h/v1"})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","vision":"yes"})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","max_tokens_field":null})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","context_window":-1})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","context_window":4294967296})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","last_check":{"state":"ok"}})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m","model":"n"})", nullptr},
      {R"({"base_url":"http://h/v1","model":"m"} {})", nullptr},
      {"{\"base_url\":\"http://h/v1\",\"model\":\"\xff\"}", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto read = ai::parse_own_model_config(c.text);
    if (!c.read) {
      EXPECT_FALSE(read) << c.text;
      // There is nothing to dereference when the text was refused, so the comparison below is
      // skipped.
      continue;
    }
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(dump_compact(ai::own_model_config_to_json(*read)), c.read) << c.text;
  }
}

TEST_F(OwnModelSettingsTest, AKeyIsStoredBoundToItsAddressAndKeptOnlyForIt) {
  Answer with_key = set(config_with(kLocal), "  sk-local  ");
  ASSERT_TRUE(with_key.ok) << with_key.value;
  EXPECT_EQ(with_key.value["has_key"], true);
  // The spaces around the typed key are gone in the entry, and the address is stored beside it.
  EXPECT_EQ(own_model_secret(*t), bound_key(kLocal, "sk-local"));
  // The key must not reach the settings file, which is plain text.
  EXPECT_EQ(settings_file(*t)->find("sk-local"), std::string::npos);

  // The same address without a key keeps it; a key of spaces is no key.
  for (const std::optional<std::string> key : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
    // The model changes from "m" to "other" here while the address stays, so the address alone
    // decides whether the key is kept.
    Answer same = set(config_with(kLocal, "other"), key);
    ASSERT_TRUE(same.ok) << same.value;
    EXPECT_EQ(same.value["has_key"], true);
    EXPECT_EQ(own_model_secret(*t), bound_key(kLocal, "sk-local"));
  }

  // Another address without a key deletes it.
  Answer moved = set(config_with("http://127.0.0.1:9000/v1"), "   ");
  ASSERT_TRUE(moved.ok) << moved.value;
  // The new address is also on this computer, so it is the change of address that drops the key
  // and not the rule about plain http.
  EXPECT_EQ(moved.value["has_key"], false);
  EXPECT_EQ(own_model_secret(*t), std::nullopt);
}

// The bound address is compared exactly: one more slash at its end makes it another address. A
// bare token or an entry without a key does not count either.
TEST_F(OwnModelSettingsTest, AStoredSecretCountsOnlyAsABoundKeyOfTheSavedAddress) {
  write_settings_file(*t, dump_compact(config_with(kLocal)));
  const std::string stored[] = {"sk-bare-token", bound_key(kLocal + std::string("/"), "sk"),
                                R"({"base_url":"http://localhost:8080/v1"})", bound_key(kLocal, "sk")};
  // Runs parallel to stored by index, so an entry added to one needs its partner in the other.
  const bool has_key[] = {false, false, false, true};
  for (std::size_t i = 0; i < std::size(stored); ++i) {
    put_own_model_secret(*t, stored[i]);
    EXPECT_EQ(status().value["has_key"], has_key[i]) << stored[i];
  }
}

TEST_F(OwnModelSettingsTest, ARefusingKeychainLeavesTheFileAndTheKeychainAsTheyWere) {
  ASSERT_TRUE(set(config_with(kLocal), "sk-old").ok);
  const auto file_before = settings_file(*t);
  // From here on writes to the keychain fail, while the file could still be written.
  t->secrets->fail_writes("the collection is locked");
  Answer refused = set(config_with("http://127.0.0.1:9000/v1"), "sk-new");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "Could not store the key, so nothing was changed: Keyring error: the collection is locked");
  // If the new address had been saved beside the old key, that key would no longer match and would
  // be lost to the user.
  EXPECT_EQ(settings_file(*t), file_before);
  EXPECT_EQ(own_model_secret(*t), bound_key(kLocal, "sk-old"));
}

// Each refusal is checked against the state saved at the start, so a case that changed anything
// would also fail the ones after it.
TEST_F(OwnModelSettingsTest, RefusedSettingsChangeNothing) {
  ASSERT_TRUE(set(config_with(kLocal), "sk-old").ok);
  const auto file_before = settings_file(*t);
  struct Case {
    Json config;
    std::optional<std::string> key;
    const char* error;
  };
  // A host name that merely begins with "localhost" counts as another computer. A model of spaces
  // is trimmed to nothing and so is missing, and a name and password inside the address are
  // refused even when no key is given.
  const Case cases[] = {
      {config_with("http://10.0.0.1:8080/v1"), "sk-new",
       "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. Use "
       "https://, or leave the key empty."},
      {config_with("http://localhost.localdomain:8080/v1"), "sk-new",
       "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. Use "
       "https://, or leave the key empty."},
      {config_with(kLocal, "  "), "sk-new", "Choose a model."},
      {config_with("http://me:pw@localhost:8080/v1"), std::nullopt, "Put the key in the key field, not in the address."},
      {Json{{"base_url", kLocal}}, std::nullopt,
       "invalid args `args` for command `own_model_set_config`: missing field `model`"},
  };
  for (const auto& c : cases) {
    Answer refused = set(c.config, c.key);
    EXPECT_FALSE(refused.ok) << c.config;
    EXPECT_EQ(refused.value, c.error) << c.config;
    EXPECT_EQ(settings_file(*t), file_before);
    EXPECT_EQ(own_model_secret(*t), bound_key(kLocal, "sk-old"));
  }
}

// A key already stored for a plain-http address of another computer is not
// sent there by saving that address again.
TEST_F(OwnModelSettingsTest, TheStoredKeyMeetsTheTransportRuleToo) {
  const std::string remote = "http://10.0.0.1:8080/v1";
  // The file and the entry are written directly, because the saving command refuses this pair of
  // address and key.
  write_settings_file(*t, dump_compact(config_with(remote)));
  put_own_model_secret(*t, bound_key(remote, "sk"));
  Answer refused = set(config_with(remote));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value,
            "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. "
            "Use https://, or leave the key empty.");
  // The refusal leaves the stored key where it was and does not delete it.
  EXPECT_EQ(own_model_secret(*t), bound_key(remote, "sk"));
}

TEST_F(OwnModelSettingsTest, AnUnreadableFileIsNothingSavedAndItsKeyGoesWithTheNextSave) {
  // The trailing comma makes the file unreadable.
  write_settings_file(*t, R"({"base_url":"http://localhost:8080/v1","model":"m",})");
  put_own_model_secret(*t, bound_key(kLocal, "sk"));
  EXPECT_EQ(dump_compact(status().value), R"({"config":null,"has_key":false})");
  Answer saved = set(config_with(kLocal));
  ASSERT_TRUE(saved.ok) << saved.value;
  // The key was bound to the very address being saved, yet it goes: with no readable file there is
  // no saved address that it could be kept for.
  EXPECT_EQ(saved.value["has_key"], false);
  EXPECT_EQ(own_model_secret(*t), std::nullopt);
}

// The names are matched exactly, so "MAX_TOKENS" and " both" are not corrected but fall back to
// "max_tokens", as an empty text does. The save itself still succeeds.
TEST_F(OwnModelSettingsTest, OnlyTheThreeTokenFieldsAreKept) {
  const std::pair<const char*, const char*> cases[] = {{"max_tokens", "max_tokens"},
                                                       {"max_completion_tokens", "max_completion_tokens"},
                                                       {"both", "both"},
                                                       {"MAX_TOKENS", "max_tokens"},
                                                       {" both", "max_tokens"},
                                                       {"", "max_tokens"}};
  for (const auto& [given, kept] : cases) {
    Json config = config_with(kLocal);
    config["max_tokens_field"] = given;
    Answer saved = set(config);
    ASSERT_TRUE(saved.ok) << saved.value;
    EXPECT_EQ(saved.value["config"]["max_tokens_field"], kept) << given;
    // Reads the file again, so the fallback is shown to be what was stored and not just what was
    // answered.
    EXPECT_EQ(ai::load_own_model_config(t->data_dir)->max_tokens_field, kept) << given;
  }
}

TEST_F(OwnModelSettingsTest, ForgetRemovesTheFileAndTheKeyAndNeedsNothingSaved) {
  // Forgetting before anything was saved succeeds with null, the same answer as a real removal
  // gives below.
  Answer nothing = t->call("own_model_forget");
  ASSERT_TRUE(nothing.ok) << nothing.value;
  EXPECT_EQ(nothing.value, nullptr);

  ASSERT_TRUE(set(config_with(kLocal), "sk").ok);
  Answer forgot = t->call("own_model_forget");
  ASSERT_TRUE(forgot.ok) << forgot.value;
  EXPECT_EQ(forgot.value, nullptr);
  EXPECT_EQ(settings_file(*t), std::nullopt);
  EXPECT_EQ(own_model_secret(*t), std::nullopt);
  EXPECT_EQ(dump_compact(status().value), R"({"config":null,"has_key":false})");
}

// With nothing saved the window is not asked of anyone.
TEST_F(OwnModelSettingsTest, NoWindowIsAskedWithNothingSaved) {
  // A request would fail the test through the fixture's client, so null here has to come from
  // local state.
  Answer window = t->call("own_model_window");
  ASSERT_TRUE(window.ok) << window.value;
  EXPECT_EQ(window.value, nullptr);
}

// The listing's rules refuse before any request.
TEST_F(OwnModelSettingsTest, AListingWithAKeyForAnotherComputerOverHttpIsRefusedUnsent) {
  // The second address shows again that a name beginning with "localhost" is not enough to count
  // as this computer.
  for (const char* address : {"http://10.0.0.1:8080/v1", "http://localhost.localdomain/v1"}) {
    Answer refused =
        t->call("own_model_list_models", dump_compact(Json{{"args", {{"base_url", address}, {"key", "sk"}}}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value,
              "Zelt will not send a key over http:// to another computer, where anyone on the network could read "
              "it. Use https://, or leave the key empty.")
        << address;
  }
  // No key is given, so it is the ? alone that gets this address refused.
  Answer bad = t->call("own_model_list_models", R"({"args":{"base_url":"http://localhost/v1?x"}})");
  EXPECT_EQ(bad.value, "The address cannot have ? or # in it. Use the server's base address, usually ending in /v1.");
}

}  // namespace
}  // namespace zelt
