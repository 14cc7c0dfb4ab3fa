/*
 * Describes the synced tables as one constant array and answers lookups in it. Each descriptor
 * carries the space condition in two forms: a filter that selects rows through bare column names,
 * and a row_filter that tests a single row named by its table. The helpers K and C build the
 * descriptors; K fills the knowledge slot and C the case-and-chat slot, so space_filter() finds a
 * value in one of them. Callers get views and pointers into static storage, which stay valid for
 * the whole run.
 */
#include "sync/tables/synced_tables.h"

#include <algorithm>

namespace zelt::sync {

namespace {

using sv = std::string_view;

// Space conditions.
#define ZELT_NODE_IN_SPACE                                                                                    \
  "(org_id = ?1 OR (org_id IS NULL AND NOT EXISTS (SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND " \
  "o_.kind = 'team')))"
// The same condition for a node reached through the alias n in a correlated subquery. A node
// without org_id counts as in ?1 unless ?1 is an organization of kind 'team', so it also matches
// an id with no organizations row.
#define ZELT_ALIAS_NODE_IN_SPACE                                                                             \
  "(n.org_id = ?1 OR (n.org_id IS NULL AND NOT EXISTS (SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND " \
  "o_.kind = 'team')))"

// A row whose org_id is NULL matches no space here, because NULL = ?1 is never true. The text
// names only the row's own column, so it serves as filter and row_filter alike.
constexpr sv kOrg = "org_id = ?1";
constexpr sv kNode = ZELT_NODE_IN_SPACE;
// One end in the space is enough here, while kLinksRow asks for both. A link from a node of space
// A to a node of space B passes this filter for A and for B, but passes kLinksRow for neither.
constexpr sv kLinksFilter = "source_node_id IN (SELECT id FROM kb_nodes WHERE " ZELT_NODE_IN_SPACE
                            ") OR target_node_id IN (SELECT id FROM kb_nodes WHERE " ZELT_NODE_IN_SPACE ")";
// The outer row is written as kb_links.column so the subquery can refer to it; a link whose source
// or target node does not exist fails.
constexpr sv kLinksRow = "EXISTS (SELECT 1 FROM kb_nodes n WHERE n.id = kb_links.source_node_id AND " ZELT_ALIAS_NODE_IN_SPACE
                         ") AND EXISTS (SELECT 1 FROM kb_nodes n WHERE n.id = kb_links.target_node_id AND "
                         ZELT_ALIAS_NODE_IN_SPACE ")";
// Embeddings and reviews share this text because both have node_id. Their row filters differ only
// in the table name they must spell out.
constexpr sv kByNodeFilter = "node_id IN (SELECT id FROM kb_nodes WHERE " ZELT_NODE_IN_SPACE ")";
constexpr sv kEmbeddingsRow =
    "EXISTS (SELECT 1 FROM kb_nodes n WHERE n.id = kb_embeddings.node_id AND " ZELT_ALIAS_NODE_IN_SPACE ")";
constexpr sv kReviewsRow =
    "EXISTS (SELECT 1 FROM kb_nodes n WHERE n.id = kb_reviews.node_id AND " ZELT_ALIAS_NODE_IN_SPACE ")";
// Case links have no org_id test of their own; they follow the investigation they belong to, and
// one whose investigation is absent matches no space.
constexpr sv kCaseLinksFilter = "investigation_id IN (SELECT id FROM investigations WHERE org_id = ?1)";
constexpr sv kCaseLinksRow =
    "EXISTS (SELECT 1 FROM investigations i WHERE i.id = investigation_links.investigation_id AND i.org_id = ?1)";
// Shared by messages, attachments and summaries, which take their space from the chat session.
constexpr sv kBySessionFilter = "session_id IN (SELECT id FROM chat_sessions WHERE org_id = ?1)";
constexpr sv kMessagesRow =
    "EXISTS (SELECT 1 FROM chat_sessions c WHERE c.id = chat_messages.session_id AND c.org_id = ?1)";
constexpr sv kAttachmentsRow =
    "EXISTS (SELECT 1 FROM chat_sessions c WHERE c.id = chat_attachments.session_id AND c.org_id = ?1)";
constexpr sv kSummariesRow =
    "EXISTS (SELECT 1 FROM chat_sessions c WHERE c.id = chat_session_summaries.session_id AND c.org_id = ?1)";

#undef ZELT_NODE_IN_SPACE
#undef ZELT_ALIAS_NODE_IN_SPACE

constexpr sv kId[] = {"id"};
// Four columns together identify a case link; no single one of them is enough to find a stored
// row.
constexpr sv kCaseLinkKey[] = {"investigation_id", "entity_type", "entity_id", "link_role"};
constexpr sv kSessionKey[] = {"session_id"};

// These lists feed is_local_only, one list per table; a table given `none` answers false for each
// column.
constexpr sv kDocLocal[] = {"file_path", "uploaded_by"};
constexpr sv kNodeLocal[] = {"reviewed_by"};
constexpr sv kLinkLocal[] = {"confirmed_by"};
constexpr sv kReviewLocal[] = {"reviewer_id"};
constexpr sv kInferredLocal[] = {"approved_by"};
constexpr sv kCaseLocal[] = {"created_by"};
constexpr sv kAttachmentLocal[] = {"storage_path"};
constexpr sv kProfileLocal[] = {"owner_user_id"};

// Used by both equipment_registry and system_indexes, so a change here affects two tables.
constexpr sv kMachineNatural[] = {"org_id", "equipment_key"};
constexpr sv kSlotNatural[] = {"org_id", "equipment_key", "title"};
constexpr sv kIndexNatural[] = {"org_id", "equipment_key", "index_key"};
constexpr sv kLinkNatural[] = {"source_node_id", "target_node_id", "link_type"};
constexpr sv kEmbeddingNatural[] = {"node_id", "chunk_index", "model"};
constexpr sv kInferredNatural[] = {"org_id", "equipment_id", "file_path"};

// Two of these point back into kb_nodes, so table order alone cannot ensure that the referenced
// row comes first.
constexpr SoftReference kNodeSoftRefs[] = {
    {"spine_slot_id", "spine_slots"}, {"parent_id", "kb_nodes"}, {"merged_into", "kb_nodes"}};

constexpr std::span<const sv> none{};
constexpr std::span<const SoftReference> no_refs{};

// Knowledge table / case-and-chat table.
constexpr SyncedTable K(sv table, sv ts, sv filter, sv row_filter, std::span<const sv> local,
                        std::span<const sv> natural, sv noun, bool movable, bool keep_deleted,
                        std::span<const SoftReference> refs = no_refs) {
  // The struct is filled by position. Knowledge tables are keyed by id, upsert on that key and are
  // not chat tables, so only the last two flags are passed in.
  return SyncedTable{table, ts, filter, std::nullopt, kId, row_filter, local, natural, noun, refs,
                     true, false, movable, keep_deleted};
}
constexpr SyncedTable C(sv table, std::optional<sv> ts, sv filter, sv row_filter, std::span<const sv> key,
                        std::span<const sv> local, sv noun, bool upsert, bool chat, bool movable,
                        bool keep_deleted) {
  // Four adjacent bools go in by position: reordering them in SyncedTable or here would still
  // compile and silently swap their meaning.
  return SyncedTable{table, ts, std::nullopt, filter, key, row_filter, local, none, noun, no_refs,
                     upsert, chat, movable, keep_deleted};
}

// Tables stand before those whose filters look them up: kb_nodes before kb_links, investigations
// before investigation_links, chat_sessions before chat_messages. Keep that when adding one, since
// exports and imports follow this order. investigation_links is the only entry without a timestamp
// column and the only one with upsert_on_key false, so code reading timestamp_column must allow
// for none.
const SyncedTable kTables[] = {
    K("equipment_registry", "updated_at", kOrg, kOrg, none, kMachineNatural, "machine", true, false),
    K("spine_slots", "updated_at", kOrg, kOrg, none, kSlotNatural, "subsystem", true, false),
    K("spine_ops_log", "created_at", kOrg, kOrg, none, none, "subsystem change", true, false),
    K("knowledge_indexes", "updated_at", kOrg, kOrg, none, kIndexNatural, "index", true, false),
    K("system_indexes", "updated_at", kOrg, kOrg, none, kMachineNatural, "index", true, false),
    K("ontology_nodes", "updated_at", kOrg, kOrg, none, none, "ontology node", false, false),
    K("kb_documents", "updated_at", kOrg, kOrg, kDocLocal, none, "manual", true, true),
    K("kb_nodes", "updated_at", kNode, kNode, kNodeLocal, none, "knowledge", true, true, kNodeSoftRefs),
    K("kb_links", "created_at", kLinksFilter, kLinksRow, kLinkLocal, kLinkNatural, "link", false, true),
    K("kb_embeddings", "created_at", kByNodeFilter, kEmbeddingsRow, none, kEmbeddingNatural, "embedding", false,
      false),
    K("kb_reviews", "created_at", kByNodeFilter, kReviewsRow, kReviewLocal, none, "review", false, false),
    K("inferred_files", "updated_at", kOrg, kOrg, kInferredLocal, kInferredNatural, "file", false, false),
    K("pending_kb_links", "created_at", kOrg, kOrg, none, none, "pending link", true, false),
    K("teaching_events", "created_at", kOrg, kOrg, none, none, "teaching event", true, false),
    C("investigations", "updated_at", kOrg, kOrg, kId, kCaseLocal, "case", true, false, true, true),
    C("investigation_links", std::nullopt, kCaseLinksFilter, kCaseLinksRow, kCaseLinkKey, none, "case link",
      false, false, false, true),
    C("chat_sessions", "updated_at", kOrg, kOrg, kId, none, "chat", true, true, false, false),
    C("chat_messages", "created_at", kBySessionFilter, kMessagesRow, kId, none, "message", true, true, false,
      false),
    C("chat_attachments", "created_at", kBySessionFilter, kAttachmentsRow, kId, kAttachmentLocal, "attachment",
      true, true, false, false),
    C("chat_session_summaries", "generated_at", kBySessionFilter, kSummariesRow, kSessionKey, none,
      "chat summary", true, true, false, false),
    C("workflow_profiles", "updated_at", kOrg, kOrg, kId, kProfileLocal, "workflow profile", true, false, false,
      false),
};

}  // namespace

bool SyncedTable::is_local_only(std::string_view column) const {
  return std::find(local_only_columns.begin(), local_only_columns.end(), column) != local_only_columns.end();
}

// The key need not be id: for chat_session_summaries this is true for session_id alone.
bool SyncedTable::is_key(std::string_view column) const {
  return std::find(key_columns.begin(), key_columns.end(), column) != key_columns.end();
}

std::span<const SyncedTable> synced_tables() { return kTables; }

// The comparison respects case, unlike SQLite's own table names, so "KB_NODES" gives null. The
// result points into kTables and must not be freed.
const SyncedTable* find_synced_table(std::string_view name) {
  for (const auto& t : kTables)
    if (t.table == name) return &t;
  return nullptr;
}

}  // namespace zelt::sync
