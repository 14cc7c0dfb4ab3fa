/*
 * Runs a three-way merge of investigation rows over a table of cases, then checks the helpers that
 * number, key and read the entries of a row's lists. Each case builds base, local and incoming
 * rows through row(), passes them to merge_investigation and compares the columns that come back,
 * both which ones are there and what they hold. The helper tests pin the rules the cases rest on:
 * which text counts as a hypothesis number, how an entry without a uid is matched, and when a list
 * column is unreadable rather than empty. Nothing here needs a database or a clock.
 */
#include <gtest/gtest.h>

#include "sync/merge/investigation_entries.h"
#include "sync/merge/investigation_merge.h"

namespace zelt::sync {
namespace {

// A row of an investigation: list columns given as JSON values are stored as
// their compact text, as the database holds them.
Json row(Json members) {
  Json out = Json::object();
  // Strings and nulls pass through unchanged, which is what lets a case hand over a broken list:
  // the chain "not json" reaches the merge as exactly that text, while Json::array() becomes "[]".
  for (auto it = members.begin(); it != members.end(); ++it)
    out[it.key()] = it->is_string() || it->is_null() ? *it : Json(dump_compact(*it));
  return out;
}

// One merge and the columns it must return. A column the merge leaves alone must be missing from
// `expected`, so an empty object there means that the result must be empty.
struct MergeCase {
  const char* name;
  Json base, local, incoming;
  bool incoming_wins;
  Json expected;  // column → value; list columns as JSON (the result holds their text)
};

// h1 has the highest confidence, so it stays the leading hypothesis in the first case even after
// both sides append ideas of 0.3 and 0.2: the expected hypothesis is "a" with confidence 0.5.
const Json kChainBase = Json::parse(R"([{"uid":"h1","id":"H1","claim":"a","confidence":0.5},
                                        {"uid":"h2","id":"H2","claim":"b","confidence":0.4}])");

// The list is taken by value, so kChainBase itself stays as it is and can serve as the start of
// the base, local, incoming and expected chains alike.
Json with(Json list, const Json& more) {
  for (const auto& e : more) list.push_back(e);
  return list;
}

// When two new hypotheses claim one number, the local one keeps it and the incoming one takes the
// next free number, even where incoming_wins is true. In the last case local has Y as H1 and X as
// H2, while incoming has X as H1 and Z as H2. X keeps its local number and Z becomes H3, so the
// incoming links H1 and H2 must come out as H2 and H3. A link left as it was would point to Y
// instead of X.
std::vector<MergeCase> cases() {
  // The flag incoming_wins does not settle everything. In the case edited on both sides it is
  // false, yet the incoming entry is taken because its updated_at of 2026-01-05 is later than
  // 2026-01-03; the uid "e" it lacks is filled in from the local entry. Where two different H2
  // entries have neither uid nor stamp, the flag is true and the incoming claim "remote" stands.
  return {
      {"both append their own H3: the incoming one becomes H4 and its evidence follows",
       row({{"reasoning_chain", kChainBase}, {"evidence", Json::array()}}),
       row({{"reasoning_chain", with(kChainBase, Json::parse(R"([{"uid":"hl","id":"H3","claim":"local idea","confidence":0.3}])"))},
            {"evidence", Json::array()}}),
       row({{"reasoning_chain", with(kChainBase, Json::parse(R"([{"uid":"hr","id":"H3","claim":"remote idea","confidence":0.2}])"))},
            {"evidence", Json::parse(R"([{"uid":"e1","at":"2026-01-02","text":"seen","links":[{"hypothesis":"H3"}]}])")}}),
       true,
       {{"reasoning_chain", with(kChainBase, Json::parse(R"([{"uid":"hl","id":"H3","claim":"local idea","confidence":0.3},
                                                              {"uid":"hr","id":"H4","claim":"remote idea","confidence":0.2}])"))},
        {"evidence", Json::parse(R"([{"uid":"e1","at":"2026-01-02","text":"seen","links":[{"hypothesis":"H4"}]}])")},
        {"hypothesis", "a"},
        {"confidence", 0.5}}},

      {"hypotheses without uid and with one number are one entry",
       row({{"reasoning_chain", Json::parse(R"([{"id":"H1","claim":"old"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"id":"H1","claim":"old"},{"id":"H2","claim":"local"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"id":"H1","claim":"edited"},{"id":"H2","claim":"remote"}])")}}),
       true,
       {{"reasoning_chain", Json::parse(R"([{"id":"H1","claim":"edited"},{"id":"H2","claim":"remote"}])")},
        {"hypothesis", "edited"},
        {"confidence", nullptr}}},

      {"deleted and untouched disappears; deleted and edited stays with the edit",
       row({{"evidence", Json::parse(R"([{"uid":"a","at":"1","text":"A"},{"uid":"b","at":"2","text":"B"}])")}}),
       row({{"evidence", Json::parse(R"([{"uid":"b","at":"2","text":"B edited"}])")}}),
       row({{"evidence", Json::parse(R"([{"uid":"a","at":"1","text":"A"}])")}}),
       true,
       {{"evidence", Json::parse(R"([{"uid":"b","at":"2","text":"B edited"}])")}}},

      {"edited on both sides: the later edit wins and is completed from the other",
       row({{"evidence", Json::parse(R"([{"uid":"e","at":"1","text":"T"}])")}}),
       row({{"evidence", Json::parse(R"([{"uid":"e","at":"1","text":"mine","updated_at":"2026-01-03"}])")}}),
       row({{"evidence", Json::parse(R"([{"at":"1","text":"theirs","updated_at":"2026-01-05","by":"bob"}])")}}),
       false,
       {{"evidence", Json::parse(R"([{"at":"1","text":"theirs","updated_at":"2026-01-05","by":"bob","uid":"e"}])")}}},

      {"an entry that lost its uid meets its counterpart through the base",
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"id":"H1","claim":"c","confidence":0.9}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"},{"uid":"h2","id":"H2","claim":"new"}])")}}),
       true,
       {{"reasoning_chain",
         Json::parse(R"([{"id":"H1","claim":"c","confidence":0.9,"uid":"h1"},{"uid":"h2","id":"H2","claim":"new"}])")},
        {"hypothesis", "c"},
        {"confidence", 0.9}}},

      {"evidence changed only on the incoming side is left to the field merge",
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"}])")},
            {"evidence", Json::parse(R"([{"uid":"a","at":"1"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"}])")},
            {"evidence", Json::parse(R"([{"uid":"a","at":"1"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"}])")},
            {"evidence", Json::parse(R"([{"uid":"a","at":"1"},{"uid":"b","at":"2","links":[{"hypothesis":"H1"}]}])")}}),
       true,
       Json::object()},

      {"a section emptied on both sides disappears",
       row({{"custom_sections", Json::parse(R"({"notes":[{"id":"n1","text":"x"}],"todo":[{"id":"t1","text":"y"}]})")}}),
       row({{"custom_sections", Json::parse(R"({"notes":[],"todo":[{"id":"t1","text":"y"},{"id":"t2","text":"mine"}]})")}}),
       row({{"custom_sections", Json::parse(R"({"todo":[{"id":"t1","text":"y"},{"id":"t3","text":"theirs"}],"notes":[]})")}}),
       true,
       {{"custom_sections",
         Json::parse(R"({"todo":[{"id":"t1","text":"y"},{"id":"t2","text":"mine"},{"id":"t3","text":"theirs"}]})")}}},

      {"an unreadable chain leaves the whole hypothesis group alone",
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"}])")},
            {"evidence", Json::array()},
            {"gate_log", Json::array()}}),
       row({{"reasoning_chain", "not json"},
            {"evidence", Json::parse(R"([{"uid":"l","at":"1"}])")},
            {"gate_log", Json::parse(R"([{"at":"1","text":"g1"}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"h1","id":"H1","claim":"c"},{"uid":"h2","id":"H2","claim":"d"}])")},
            {"evidence", Json::parse(R"([{"uid":"r","at":"2"}])")},
            {"gate_log", Json::parse(R"([{"at":"2","text":"g2"}])")}}),
       true,
       {{"gate_log", Json::parse(R"([{"at":"1","text":"g1"},{"at":"2","text":"g2"}])")}}},

      {"a top hypothesis without a claim gives no leading hypothesis",
       row({{"reasoning_chain", Json::array()}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"a","id":"H1","confidence":0.8}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"b","id":"H2","claim":"x","confidence":0.1}])")}}),
       true,
       {{"reasoning_chain",
         Json::parse(R"([{"uid":"a","id":"H1","confidence":0.8},{"uid":"b","id":"H2","claim":"x","confidence":0.1}])")},
        {"hypothesis", nullptr},
        {"confidence", 0.8}}},

      {"renumbered on one side, new on the other: references follow their hypotheses",
       row({{"reasoning_chain", Json::parse(R"([{"uid":"x","id":"H1","claim":"X"}])")}, {"evidence", Json::array()}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"y","id":"H1","claim":"Y"},{"uid":"x","id":"H2","claim":"X"}])")},
            {"evidence", Json::parse(R"([{"uid":"el","at":"1","links":[{"hypothesis":"H1"}]}])")}}),
       row({{"reasoning_chain", Json::parse(R"([{"uid":"x","id":"H1","claim":"X"},{"uid":"z","id":"H2","claim":"Z"}])")},
            {"evidence", Json::parse(R"([{"uid":"er","at":"2","links":[{"hypothesis":"H1"},{"hypothesis":"H2"}]}])")}}),
       true,
       {{"reasoning_chain",
         Json::parse(
             R"([{"uid":"y","id":"H1","claim":"Y"},{"uid":"x","id":"H2","claim":"X"},{"uid":"z","id":"H3","claim":"Z"}])")},
        {"evidence", Json::parse(R"([{"uid":"el","at":"1","links":[{"hypothesis":"H1"}]},
                                      {"uid":"er","at":"2","links":[{"hypothesis":"H2"},{"hypothesis":"H3"}]}])")},
        {"hypothesis", "Y"},
        {"confidence", nullptr}}},
  };
}

// Adding a case to cases() is enough to have it run here; the trace carries its name into each
// failure message.
TEST(InvestigationMergeTest, Cases) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    auto result = merge_investigation(c.base, c.local, c.incoming, c.incoming_wins);
    // The column names are compared as whole sets, so a column the merge returns without need
    // fails the case just as a missing one does. This is how the case with an unreadable chain
    // proves that evidence, though changed on both sides, is not touched while gate_log is still
    // merged.
    std::set<std::string> got, want;
    for (const auto& [column, value] : result) got.insert(column);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) want.insert(it.key());
    EXPECT_EQ(got, want);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
      auto found = result.find(it.key());
      // A missing column has already failed the comparison of the sets, so it is passed over here
      // to let the remaining columns be checked.
      if (found == result.end()) continue;
      const Json& value = found->second;
      // The type of the expected value picks the comparison: an array or object stands for a list
      // column, whose result is JSON text, and anything else, such as the leading claim or its
      // confidence, is compared as the value itself.
      if (it->is_array() || it->is_object()) {
        // This has to stop the test, as reading a value that is not a string as one would throw on
        // the next line. The cases after it are then not run.
        ASSERT_TRUE(value.is_string()) << it.key();
        // The text is parsed before it is compared, so a failure means different content and not
        // different spacing.
        EXPECT_TRUE(json_equal_strict(Json::parse(value.get<std::string>()), *it))
            << it.key() << ": " << value.get<std::string>();
      } else {
        // The null expected for confidence when the leading hypothesis has none is checked here
        // too, so a null column counts as returned, unlike one that is left out.
        EXPECT_TRUE(json_equal_strict(value, *it)) << it.key() << ": " << value.dump();
      }
    }
  }
}

// Zero stands for "no number": a bare H, a small h or anything after the digits gives it, while a
// plus sign before the digits is accepted.
TEST(InvestigationMergeTest, HypothesisNumbers) {
  EXPECT_EQ(hypothesis_number("H12"), 12u);
  EXPECT_EQ(hypothesis_number("H+7"), 7u);
  EXPECT_EQ(hypothesis_number("H"), 0u);
  EXPECT_EQ(hypothesis_number("h3"), 0u);
  EXPECT_EQ(hypothesis_number("H3a"), 0u);
  // The largest value of 64 unsigned bits is still read; one more does not fit and gives 0 rather
  // than wrapping around.
  EXPECT_EQ(hypothesis_number("H18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(hypothesis_number("H18446744073709551616"), 0u);
}

// The prefix of a key tells what it was made from: "u:" is a uid, the others are content. An entry
// without a uid can take its uid from the base through the aliases, which is how the entry that
// lost its uid in cases() meets its counterpart.
TEST(InvestigationMergeTest, EntryKeys) {
  EXPECT_EQ(content_key(EntryKind::Evidence, Json::parse(R"({"at":"1"})")), "t:1");
  EXPECT_EQ(content_key(EntryKind::Hypothesis, Json::parse(R"({"id":"H1","claim":"c"})")), "h:H1");
  // An id that is not a string cannot serve as the key, so the claim is used, under a prefix of
  // its own.
  EXPECT_EQ(content_key(EntryKind::Hypothesis, Json::parse(R"({"id":1,"claim":"c"})")), "hc:c");
  EXPECT_EQ(content_key(EntryKind::Step, Json::parse(R"({"step":"s"})")), "s:s");
  // Only at and text show up in the key; the number under kind leaves its part empty.
  EXPECT_EQ(content_key(EntryKind::Item, Json::parse(R"({"at":"1","text":"t","kind":3})")), "e:1|t||");
  // An item that is not an object still gets a key, with all four parts empty.
  EXPECT_EQ(content_key(EntryKind::Item, Json("text")), "e:|||");
  // A content key that carried two uids in the base gets no alias.
  auto aliases = uid_aliases(EntryKind::Evidence, {Json::parse(R"({"uid":"a","at":"1"})"),
                                                  Json::parse(R"({"uid":"b","at":"1"})"),
                                                  Json::parse(R"({"uid":"c","at":"2"})")});
  // Both a and b had at "1", so the entry could be either of them and keeps its content key.
  EXPECT_EQ(entry_key(aliases, EntryKind::Evidence, Json::parse(R"({"at":"1"})")), "t:1");
  EXPECT_EQ(entry_key(aliases, EntryKind::Evidence, Json::parse(R"({"at":"2"})")), "u:c");
  // The entry's own uid goes before the alias: at "2" alone would lead to c, but the result is z.
  EXPECT_EQ(entry_key(aliases, EntryKind::Evidence, Json::parse(R"({"uid":"z","at":"2"})")), "u:z");
}

// An absent, null or blank column reads as an empty list, whereas text that is no JSON array gives
// no list at all. The merge needs that difference: an unreadable chain taken for an empty one
// would look as if all its hypotheses had been deleted.
TEST(InvestigationMergeTest, ReadingListColumns) {
  EXPECT_EQ(read_entry_list(Json::object(), "evidence")->size(), 0u);
  EXPECT_EQ(read_entry_list(Json{{"evidence", nullptr}}, "evidence")->size(), 0u);
  EXPECT_EQ(read_entry_list(Json{{"evidence", "  \n"}}, "evidence")->size(), 0u);
  EXPECT_EQ(read_entry_list(Json{{"evidence", " [1, 2] "}}, "evidence")->size(), 2u);
  // An array that is already JSON is accepted next to the text form the database holds.
  EXPECT_EQ(read_entry_list(Json{{"evidence", Json::array({1})}}, "evidence")->size(), 1u);
  EXPECT_FALSE(read_entry_list(Json{{"evidence", "{}"}}, "evidence"));
  EXPECT_FALSE(read_entry_list(Json{{"evidence", "[1,"}}, "evidence"));
  // A value that is neither text, array nor null is unreadable too.
  EXPECT_FALSE(read_entry_list(Json{{"evidence", 3}}, "evidence"));
}

}  // namespace
}  // namespace zelt::sync
