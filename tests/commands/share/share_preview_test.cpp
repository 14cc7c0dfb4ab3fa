// What sharing a machine would take along, or why it cannot be shared, as the
// share dialog asks for it; the database is the same afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "commands/share/mill_family.h"
#include "core/db/slot.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt {
namespace {

using testing_mill::at_team;
using testing_mill::kFabTeam;
using testing_mill::kOwn;

// Which to_space the call carries: Nothing leaves the key out altogether, Team sends kFabTeam and
// Personal sends kOwn.
enum class Into { Nothing, Team, Personal };

// Filled by position below, so the order of the fields matters: kMill{2, 5, 1, 2, 1, 2, 1} reads
// as 2 documents, 5 nodes, 1 statement, 2 cases, 1 subsystem, 2 links removed and 1 left unfiled.
struct Counts {
  int documents = 0, nodes = 0, statements = 0, cases = 0, subsystems = 0, links_removed = 0, left_unfiled = 0;
};
// Expected with every refusal in the table, since a refused preview counts nothing, and also for
// the families that have names to list but no content to count.
constexpr Counts kNone{};
constexpr Counts kSolo{1, 1, 0, 0, 0, 0, 0};
constexpr Counts kMill{2, 5, 1, 2, 1, 2, 1};

// Builds the whole answer the command should give. An absent family or refusal becomes an explicit
// null instead of a missing key. The test compares dumped text, so the order of keys and machines
// counts as much as the values.
Json preview(Counts c, std::vector<std::string> machines, std::optional<std::string> family, bool itself,
             std::optional<std::string> refusal = std::nullopt) {
  return Json{{"documents", c.documents},
              {"nodes", c.nodes},
              {"statements", c.statements},
              {"cases", c.cases},
              {"subsystems", c.subsystems},
              {"links_removed", c.links_removed},
              {"left_unfiled", c.left_unfiled},
              {"machines", machines},
              {"family", family ? Json(*family) : Json(nullptr)},
              {"family_itself", itself},
              {"refusal", refusal ? Json(*refusal) : Json(nullptr)}};
}

// Both tails begin with a space because they follow a finished sentence; this one is for a machine
// without a family, the next for a family. kCases joins them during static initialization, which
// runs top to bottom within one source file, so they must stay above the table.
const std::string kOneStays =
    " Joining two machines into one is not possible yet, so it stays in Personal and the team's copy stays as it is.";
const std::string kTheyStay =
    " Joining two machines into one is not possible yet, so they stay in Personal and the team's copy stays as it is.";
// Root first, then its children by name. The whole family is listed in this order whichever member
// was asked for: mill, mill-a and mill-b expect the same list.
const std::vector<std::string> kMillNames{"Mill", "Coolant", "Spindle"};

struct Case {
  const char* story;
  const char* key;
  Into into;
  // Runs as a batch, so it may hold several statements, as the case with both a job and a team
  // copy does; empty leaves the family's rows as they are.
  std::string setup;  // "@team" stands for the team's id
  Json expected;
};

// A refusal for the team's copy comes before one for a job. Queued, processing and running jobs
// refuse, a completed one does not, and a consolidation under the team's id does not count. Names
// are compared trimmed and without letter case: '  SOLO ' equals Solo, so the sentence gives one
// name, while 'Solo Machine' adds "(there: Solo Machine)". For line-x-1 the walk gives Line, then
// Beta and Zeta, then Alpha, which sorts first but lies a level deeper.
const Case kCases[] = {
    {"without a team space the team's copy is not looked at", "solo", Into::Nothing,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-solo', '@team', 'solo', "
     "'Solo');",
     preview(kSolo, {"Solo"}, std::nullopt, false)},
    {"a machine alone", "solo", Into::Team, "", preview(kSolo, {"Solo"}, std::nullopt, false)},
    {"the root of a family", "mill", Into::Team, "", preview(kMill, kMillNames, "Mill", true)},
    {"a child of the family", "mill-a", Into::Team, "", preview(kMill, kMillNames, "Mill", false)},
    {"the family is walked down level by level, each level by name", "line-x-1", Into::Team, "",
     preview(kNone, {"Line", "Beta", "Zeta", "Alpha"}, "Line", false)},
    {"a parent without a row of its own is the root, and the machine comes last", "orphan", Into::Team, "",
     preview(kNone, {"nowhere", "Orphan"}, "nowhere", false)},
    {"a parent cycle is walked once", "cyc-a", Into::Team, "",
     preview(kNone, {"Cycle B", "Cycle A"}, "Cycle B", false)},
    {"the personal space is no place to share into", "solo", Into::Personal, "",
     preview(kNone, {"Solo"}, std::nullopt, false, "Choose a team space to share it with.")},
    {"a team copy named alike but for letter case is named once", "solo", Into::Team,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-solo', '@team', 'solo', "
     "'  SOLO ');",
     preview(kNone, {"Solo"}, std::nullopt, false, "The team already has Solo." + kOneStays)},
    {"a team copy under another name is named both ways", "solo", Into::Team,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-solo', '@team', 'solo', "
     "'Solo Machine');",
     preview(kNone, {"Solo"}, std::nullopt, false, "The team already has Solo (there: Solo Machine)." + kOneStays)},
    {"a child the team knows through its index", "mill", Into::Team,
     "INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md) "
     "VALUES ('t-k', '@team', 'mill-a', 'faults', 'Faults', 'Spindle', '');",
     preview(kNone, kMillNames, "Mill", true,
             "The team already has Spindle, one of the machines of the Mill family, which move together." +
                 kTheyStay)},
    {"the root the team has under another name", "mill-b", Into::Team,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-mill', '@team', 'mill', "
     "'Mill 2');",
     preview(kNone, kMillNames, "Mill", false, "The team already has the Mill family (there: Mill 2)." + kTheyStay)},
    {"a root named a family is not called a family twice", "brand-1", Into::Team,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-unit', '@team', "
     "'brand-1', 'Unit');",
     preview(kNone, {"Acme Family", "Unit"}, "Acme Family", false,
             "The team already has Unit, one of the machines of the Acme Family, which move together." + kTheyStay)},
    {"the root named a family, which the team has", "brand", Into::Team,
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-brand', '@team', "
     "'brand', 'ACME FAMILY');",
     preview(kNone, {"Acme Family", "Unit"}, "Acme Family", true, "The team already has the Acme Family." + kTheyStay)},
    {"a document of the machine being read", "solo", Into::Team,
     "INSERT INTO kb_extraction_jobs (id, org_id, document_id, status) VALUES ('j-1', 'org-1', 'd-solo', 'queued');",
     preview(kNone, {"Solo"}, std::nullopt, false,
             "One of its documents is still being read. Share it once the reading is done.")},
    {"a document of the family being read, without a team space", "mill", Into::Nothing,
     "INSERT INTO kb_extraction_jobs (id, org_id, document_id, status) VALUES ('j-1', 'org-1', 'd-spindle', "
     "'processing');",
     preview(kNone, kMillNames, "Mill", true,
             "A document of the Mill family is still being read. Share the family once the reading is done.")},
    {"a document read to its end", "solo", Into::Team,
     "INSERT INTO kb_extraction_jobs (id, org_id, document_id, status) VALUES ('j-1', 'org-1', 'd-solo', "
     "'completed');",
     preview(kSolo, {"Solo"}, std::nullopt, false)},
    {"the team's copy is told before the reading", "solo", Into::Team,
     "INSERT INTO kb_extraction_jobs (id, org_id, document_id, status) VALUES ('j-1', 'org-1', 'd-solo', 'queued');"
     "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('t-solo', '@team', 'solo', "
     "'Solo');",
     preview(kNone, {"Solo"}, std::nullopt, false, "The team already has Solo." + kOneStays)},
    {"a consolidation running for a machine of the family", "mill", Into::Team,
     "INSERT INTO consolidation_jobs (id, org_id, equipment_key, status) VALUES ('cj-1', 'org-1', 'mill-b', "
     "'running');",
     preview(kNone, kMillNames, "Mill", true,
             "A document of the Mill family is still being read. Share the family once the reading is done.")},
    {"a consolidation of the team's own copy", "mill", Into::Team,
     "INSERT INTO consolidation_jobs (id, org_id, equipment_key, status) VALUES ('cj-1', '@team', 'mill', "
     "'running');",
     preview(kMill, kMillNames, "Mill", true)},
    {"a database without consolidation jobs", "mill", Into::Team, "DROP TABLE consolidation_jobs;",
     preview(kMill, kMillNames, "Mill", true)},
};

TEST(SharePreviewTest, EdgeCasesAsTheShareDialogSeesThem) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.story);
    // A fresh core for each case keeps its rows, and the one dropped table, from reaching the next
    // case.
    testing::TestCore t;
    t.setup();
    db::with_database(t->database(), [&](db::Connection& conn) {
      testing_mill::add_mill_spaces(conn);
      conn.exec_batch(at_team(c.setup));
    });
    sync::set_context_org(*t, std::string(kOwn));
    // Taken after the setup and the sign-in, so that a difference found later can only come from
    // the preview itself.
    const auto before = db::with_database(t->database(), testing_mill::database_dump);

    Json args{{"equipment_key", c.key}};
    if (c.into == Into::Team) args["to_space"] = kFabTeam;
    if (c.into == Into::Personal) args["to_space"] = kOwn;
    const Answer answer = t.call("space_share_preview", dump_compact(Json{{"args", args}}));
    // A machine that cannot be shared is still an ok answer, with the reason in its refusal field;
    // ok is false for failures like those in the next test. ASSERT leaves the test function, so
    // the cases after a failed one do not run.
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value.dump(), c.expected.dump());

    // The answer alone would not show that a preview had left something behind, so the full dump
    // must match and share_temp_rows must find none.
    db::with_database(t->database(), [&](db::Connection& conn) {
      EXPECT_EQ(testing_mill::database_dump(conn), before);
      EXPECT_EQ(testing_mill::share_temp_rows(conn), 0);
    });
  }
}

// One core serves all the calls, and its context moves from signed out to the personal space to
// the team space; the order of the blocks decides which failure a call can reach.
TEST(SharePreviewTest, FailuresAreTheCommandsOwnSentences) {
  testing::TestCore t;
  t.setup();
  db::with_database(t->database(), testing_mill::add_mill_spaces);
  // Folds both outcomes into one text: ok for an answer, otherwise the failure sentence, which the
  // command returns as a JSON string.
  const auto call = [&](const Json& args) {
    const Answer a = t.call("space_share_preview", dump_compact(Json{{"args", args}}));
    return a.ok ? std::string("ok") : a.value.get<std::string>();
  };
  EXPECT_EQ(call({{"equipment_key", "solo"}}), "No one is signed in");

  sync::set_context_org(*t, std::string(kOwn));
  struct Failure {
    Json args;
    const char* text;
  };
  // Arguments may come as an object or as an array read by position, to_space first and
  // equipment_key second. A null in the first place is accepted as no target.
  const Failure failures[] = {
      {{{"equipment_key", "solo"}, {"to_space", "not-a-space"}}, "This space is not one of yours."},
      {{{"equipment_key", "press"}}, "This machine is not in your personal space."},
      {{{"equipment_key", "solo"}, {"to_space", kFabTeam}, {"extra", 1}}, "ok"},  // other keys are ignored
      {Json::array({kFabTeam, "solo"}), "ok"},                                     // to_space is field 0
      {Json::array({nullptr, "mill"}), "ok"},
  };
  for (const auto& f : failures) EXPECT_EQ(call(f.args), f.text) << f.args.dump();

  // Only a machine of a personal space can be shared from it.
  sync::set_context_org(*t, std::string(kFabTeam));
  EXPECT_EQ(call({{"equipment_key", "solo"}}), "Only a machine of your personal space can be shared.");
}

}  // namespace
}  // namespace zelt
