/*
 * Checks the SQL text generated for recording deleted rows of synced tables, and the table list
 * that it is built from. The tests compare strings and pointers only and open no database.
 */
#include <gtest/gtest.h>

#include "seed/tombstone_triggers.h"
#include "sync/tables/synced_tables.h"

namespace zelt {
namespace {

// A key of several columns is joined with '|' in column order; a single column stands alone.
TEST(TombstoneTriggersTest, KeyExpressionsFollowTheKeyColumns) {
  EXPECT_EQ(tombstone_key_expression(*sync::find_synced_table("investigation_links")),
            "old.investigation_id || '|' || old.entity_type || '|' || old.entity_id || '|' || old.link_role");
  EXPECT_EQ(tombstone_key_expression(*sync::find_synced_table("chat_session_summaries")), "old.session_id");
  int plain_id = 0;
  for (const auto& t : sync::synced_tables())
    if (tombstone_key_expression(t) == "old.id") ++plain_id;
  // Of the 21 synced tables, the two checked above have keys of their own, which leaves 19 keyed
  // by id.
  EXPECT_EQ(plain_id, 19);
}

TEST(TombstoneTriggersTest, TriggerText) {
  // With IF NOT EXISTS a trigger already in a database keeps its old body, so a change to this
  // text does not reach it by running the statement again.
  EXPECT_EQ(tombstone_trigger_sql(*sync::find_synced_table("kb_nodes")),
            "CREATE TRIGGER IF NOT EXISTS sync_tomb_kb_nodes AFTER DELETE ON kb_nodes BEGIN\n"
            "  INSERT OR REPLACE INTO sync_tombstones(table_name, record_id) VALUES ('kb_nodes', old.id);\n"
            "END;");
}

TEST(SyncedTablesTest, OrderAndExactLookUp) {
  const char* order[] = {"equipment_registry", "spine_slots", "spine_ops_log", "knowledge_indexes", "system_indexes",
                         "ontology_nodes", "kb_documents", "kb_nodes", "kb_links", "kb_embeddings", "kb_reviews",
                         "inferred_files", "pending_kb_links", "teaching_events", "investigations",
                         "investigation_links", "chat_sessions", "chat_messages", "chat_attachments",
                         "chat_session_summaries", "workflow_profiles"};
  auto tables = sync::synced_tables();
  // Has to stop the test on a mismatch, since the loop below indexes order by the size of tables.
  ASSERT_EQ(tables.size(), 21u);
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i].table, order[i]);
  // The look-up returns the address of the list's own entry, here index 7, and not a copy.
  EXPECT_EQ(sync::find_synced_table("kb_nodes"), &tables[7]);
  // Names must match exactly: neither case nor a leading space is forgiven.
  for (const char* name : {"KB_NODES", " kb_nodes", "users", "machine"})
    EXPECT_EQ(sync::find_synced_table(name), nullptr) << name;
}

}  // namespace
}  // namespace zelt
