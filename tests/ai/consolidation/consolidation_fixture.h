/*
 * Gives each test its own database with two organizations, and helpers that write single rows or
 * read the state back as short texts. Writers and readers alike go through the core held in the
 * fixture, so they see the same database as the commands a test calls. The row structs carry
 * defaults, and a test names only the fields it is about; designated initializers must keep the
 * order in which the fields are declared.
 */
#pragma once
// A set-up database for merging knowledge: documents, their sections, links,
// cases and what refers to nodes, written row by row as a test needs them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "support/test_core.h"

namespace zelt::testing {

inline constexpr const char* kMergeSpace = "org-1";

struct ConsolidationDb {
  // Setup must come first, since the insert needs the tables. The second organization lets a test
  // place a document outside the one the helpers use by default.
  ConsolidationDb() {
    t.setup();
    sql("INSERT INTO organizations (id, name, slug) VALUES ('org-2', 'Other', 'other')");
  }

  void sql(const std::string& text, const std::vector<db::Value>& params = {}) {
    db::with_database(t->database(), [&](db::Connection& conn) {
      // The batch call takes no parameters, so a text that has them goes through run instead.
      if (params.empty())
        conn.exec_batch(text);
      else
        conn.run(text, params);
    });
  }

  std::int64_t count(const std::string& query, const std::vector<db::Value>& params = {}) {
    // The value is dereferenced unchecked: the query must yield a number, as count(*) does even
    // when no row matches.
    return db::with_database(t->database(), [&](db::Connection& conn) { return *conn.query_int(query, params); });
  }

  std::optional<std::string> text(const std::string& query, const std::vector<db::Value>& params = {}) {
    return db::with_database(t->database(), [&](db::Connection& conn) { return conn.query_text(query, params); });
  }

  struct Document {
    std::string id;
    // Two documents added with the default hash count as copies of the same file. A test that
    // needs an unrelated one gives another hash, and nullopt stores NULL.
    std::optional<std::string> hash = "h1";
    std::string org = kMergeSpace;
    std::string name = "manual.pdf";
    std::string created_at = "2026-01-01 00:00:00";
    std::string file_path = "/nowhere/manual.pdf";
    std::optional<std::string> equipment_key;
  };

  void add_document(const Document& d) {
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, "
        "file_hash, created_at, equipment_key) VALUES (?1, ?2, 'f.pdf', ?3, 'application/pdf', ?4, 1, 'user-1', ?5, "
        "?6, ?7)",
        {d.id, d.org, d.name, d.file_path, d.hash, d.created_at, d.equipment_key});
  }

  struct Node {
    std::string id;
    std::string title = "";
    std::optional<std::string> document;
    std::optional<std::int64_t> page_start;
    std::optional<std::int64_t> page_end;
    std::string aliases = "[]";
    std::string status = "approved";
    std::optional<std::string> merged_into;
    bool verified = false;
    std::optional<std::string> parent;
  };

  void add_node(const Node& n) {
    // An empty title is replaced by the id, so nodes added without titles do not share one and are
    // not paired by accident: the node "x" is titled "x". The organization is fixed, whatever the
    // document's own is.
    sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, source_page_start, "
        "source_page_end, aliases, status, merged_into, verified_by_user, parent_id) "
        "VALUES (?1, 'org-1', ?2, 'fact', ?3, '', ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        {n.id, n.document, n.title.empty() ? n.id : n.title, n.page_start, n.page_end, n.aliases, n.status,
         n.merged_into, n.verified ? 1 : 0, n.parent});
  }

  void add_link(const std::string& id, const std::string& source, const std::string& target,
                const std::string& type = "relates_to") {
    sql("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES (?1, ?2, ?3, ?4)",
        {id, source, target, type});
  }

  // A case (made when missing) referencing an entity.
  void add_case_ref(const std::string& case_id, const std::string& entity, const std::string& role = "evidence",
                    const std::string& type = "kb_node") {
    // An existing case is left as it is, so repeated calls with one case_id gather several
    // references under it. The id serves as the title too.
    sql("INSERT OR IGNORE INTO investigations (id, org_id, title, created_by) VALUES (?1, 'org-1', ?1, 'user-1')",
        {case_id});
    sql("INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role) VALUES (?1, ?2, ?3, "
        "?4)",
        {case_id, type, entity, role});
  }

  void add_review(const std::string& id, const std::string& node) {
    sql("INSERT INTO kb_reviews (id, node_id, reviewer_id, action) VALUES (?1, ?2, 'user-1', 'approve')", {id, node});
  }

  // Only the node varies; the equipment key and payload are fixed, so events differ by id and by
  // the node they point at.
  void add_teaching(const std::string& id, const std::string& node) {
    sql("INSERT INTO teaching_events (id, org_id, equipment_key, node_id, kind, payload, context_version) VALUES "
        "(?1, 'org-1', 'etcher', ?2, 'correction', '{}', 1)",
        {id, node});
  }

  void add_embedding(const std::string& node) {
    // The row takes the node's id as its own, so a test can look it up by either column.
    sql("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, x'00000000', 'chunk')", {node});
  }

  // The references of a case as "node:role", in node order.
  std::vector<std::string> case_refs(const std::string& case_id) {
    // Only references to nodes are listed. The order is by node alone, so a test should not rely
    // on the order of two roles on the same node.
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& conn) {
      conn.for_each(
          "SELECT entity_id, link_role FROM investigation_links WHERE investigation_id = ?1 AND entity_type = "
          "'kb_node' ORDER BY entity_id",
          {db::Value(case_id)}, [&](db::Statement& row) { out.push_back(row.text(0) + ":" + row.text(1)); });
    });
    return out;
  }

  // The links as "source>target:type", sorted.
  std::vector<std::string> links() {
    // Sorting happens on the three columns in the query, which makes the result independent of
    // insertion order and comparable with a literal list.
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& conn) {
      conn.for_each("SELECT source_node_id, target_node_id, link_type FROM kb_links ORDER BY 1, 2, 3", {},
                    [&](db::Statement& row) { out.push_back(row.text(0) + ">" + row.text(1) + ":" + row.text(2)); });
    });
    return out;
  }

  // Exactly one row must match, so a deletion recorded twice fails as well. Where a table's key
  // has several columns, the record id joins them with "|", as in "case-1|kb_node|d1|evidence".
  bool tombstone(const std::string& table, const std::string& record_id) {
    return count("SELECT count(*) FROM sync_tombstones WHERE table_name = ?1 AND record_id = ?2",
                 {table, record_id}) == 1;
  }

  // Open to the tests, which call commands and find the data directory through it.
  TestCore t;
};

}  // namespace zelt::testing
