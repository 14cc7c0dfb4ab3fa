// How the machines that move together are named in the share dialog.
#include <gtest/gtest.h>

#include <string>

#include "core/db/slot.h"
#include "support/test_core.h"
#include "sync/space/share/share_family.h"

namespace zelt::sync {
namespace {

TEST(ShareFamilyTest, TheFamilyPhraseSaysFamilyOnce) {
  struct Case {
    const char* name;
    const char* phrase;
  };
  const Case cases[] = {
      {"Mill", "the Mill family"},
      {"Acme Family", "the Acme Family"},
      {"ACME FAMILY  ", "the ACME FAMILY  "},
      {"Familyman", "the Familyman family"},
      {"Stamping family", "the Stamping family"},
  };
  for (const auto& c : cases) EXPECT_EQ(family_phrase(c.name), c.phrase) << c.name;
}

TEST(ShareFamilyTest, AMachineIsNamedFromTheOwnSpaceFirstThenFromItsActiveTeams) {
  testing::TestCore t;
  t.setup();
  db::with_database(t->database(), [](db::Connection& c) {
    c.exec_batch(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES
        ('team-b', 'B', 'b', 'team'), ('team-c', 'C', 'c', 'team'), ('team-gone', 'G', 'g', 'team');
      INSERT INTO space_members (space_id, user_id, role, status) VALUES
        ('team-b', 'org-1', 'member', 'active'), ('team-c', 'org-1', 'member', 'active'),
        ('team-gone', 'org-1', 'member', 'removed');
      INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES
        ('r-1', 'org-1', 'own', 'Own name'), ('r-2', 'team-b', 'own', 'Team name'),
        ('r-3', 'org-1', 'blank', '  '), ('r-4', 'team-c', 'blank', 'From C'), ('r-5', 'team-b', 'blank', 'From B'),
        ('r-6', 'team-gone', 'gone', 'Left behind');
    )sql");
  });
  struct Case {
    const char* key;
    const char* name;
  };
  const Case cases[] = {
      {"own", "Own name"},   // the own space's row comes first
      {"blank", "From B"},   // a blank name is passed over; then the lowest space id
      {"gone", "gone"},      // a space the person left does not name it
      {"nowhere", "nowhere"},
  };
  db::with_database(t->database(), [&](db::Connection& c) {
    for (const auto& k : cases) EXPECT_EQ(equipment_display_name(c, "org-1", k.key), k.name) << k.key;
  });
}

}  // namespace
}  // namespace zelt::sync
