/*
 * Ranks stored vectors by brute force, in two halves that can be run and timed apart: the copy
 * functions read rows through the connection into memory they own, and the rank functions then
 * work from those rows and a query vector alone. The two reference functions at the bottom of each
 * half chain them into one call. Both rankings share the cosine sums and the final sort, but treat
 * an unscorable row differently: the search leaves out a vector of another length or of zero norm,
 * while the similar-node ranking gives it 0 and lets the minimum score decide.
 */
#pragma once
// The plain way to rank by meaning: every candidate row copied out whole under
// the guard, then decoded, scored and sorted. The commands must answer exactly
// what this answers; the benchmark measures them against it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/embedding_vector.h"
#include "core/json.h"

namespace zelt::testing {

struct ReferenceRow {
  // Text columns in SELECT order; an empty entry becomes a JSON null in texts_json.
  std::vector<std::optional<std::string>> texts;
  std::string blob;
};

// The SELECT must list its text columns first and the embedding right after them, because the blob
// is read at index text_columns: with 7 texts at 0 to 6 it is column 7. param is bound as ?1.
inline std::vector<ReferenceRow> copy_rows(db::Connection& conn, const std::string& sql, const std::string& param,
                                           int text_columns) {
  std::vector<ReferenceRow> rows;
  conn.for_each(sql, {db::Value(param)}, [&](db::Statement& row) {
    ReferenceRow r;
    for (int i = 0; i < text_columns; ++i) r.texts.push_back(row.optional_text(i));
    r.blob = row.value(text_columns).blob().bytes;
    rows.push_back(std::move(r));
  });
  return rows;
}

struct ReferenceCosine {
  double dot = 0, qq = 0, ee = 0;
};

// e must be at least as long as q, since only q's size bounds the loop; both callers compare the
// sizes first. The floats are widened to double before multiplying, so each product is exact and
// only the additions round. Their order therefore matters to tests that compare scores for
// equality.
inline ReferenceCosine reference_cosine(const std::vector<float>& q, const std::vector<float>& e) {
  ReferenceCosine c;
  for (std::size_t i = 0; i < q.size(); ++i) {
    const double a = q[i], b = e[i];
    const double ab = a * b, aa = a * a, bb = b * b;
    c.dot += ab;
    c.qq += aa;
    c.ee += bb;
  }
  return c;
}

// Names pair with texts by position, so there must be no more names than copied text columns.
inline Json texts_json(const ReferenceRow& row, std::initializer_list<const char*> names) {
  Json out = Json::object();
  std::size_t i = 0;
  for (const char* name : names) {
    out[name] = row.texts[i] ? Json(*row.texts[i]) : Json(nullptr);
    ++i;
  }
  return out;
}

using ScoredReference = std::vector<std::pair<double, const ReferenceRow*>>;

// Best first, NaN last, ties in row order; the first `limit` as JSON: the
// texts in their columns, then the score.
inline Json ranked_json(ScoredReference scored, std::size_t limit, std::initializer_list<const char*> names) {
  // NaN needs its own branches because a plain > would make it tie with every number, which is not
  // a valid order for a sort. Scores 0.5, NaN, 0.9 come out as 0.9, 0.5, NaN. The sort must be
  // stable: the SELECTs have no ORDER BY, so tied rows keep the order the database returned them
  // in.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
    if (std::isnan(a.first)) return false;
    if (std::isnan(b.first)) return true;
    return a.first > b.first;
  });
  Json out = Json::array();
  for (std::size_t i = 0; i < scored.size() && i < limit; ++i) {
    Json hit = texts_json(*scored[i].second, names);
    // NaN never equals itself, so null is what lets two such answers compare equal.
    hit["score"] = std::isnan(scored[i].first) ? Json(nullptr) : Json(scored[i].first);
    out.push_back(hit);
  }
  return out;
}

// What the guard is held for: every candidate row, copied out.
inline std::vector<ReferenceRow> copy_search_rows(db::Connection& conn, const std::string& org_id) {
  return copy_rows(conn,
                   "SELECT kb_nodes.id, kb_nodes.title, kb_nodes.content, kb_nodes.node_type, "
                   "kb_nodes.document_id, kb_nodes.ontology_node_id, kb_nodes.source_section, "
                   "kb_embeddings.embedding FROM kb_embeddings JOIN kb_nodes ON kb_embeddings.node_id = "
                   "kb_nodes.id WHERE kb_nodes.status = 'approved' AND kb_nodes.org_id = ?1",
                   org_id, 7);
}

// Then, without the guard: decoded, scored, sorted.
inline Json rank_search_rows(const std::vector<ReferenceRow>& rows, const std::vector<float>& query,
                             std::size_t limit) {
  // Holds pointers into rows, which must stay alive and unmoved until ranked_json has built its
  // answer.
  ScoredReference scored;
  for (const auto& row : rows) {
    if (row.blob.size() % 4) continue;
    const auto e = decode_embedding(row.blob);
    if (e.size() != query.size()) continue;
    const auto c = reference_cosine(query, e);
    const double denominator = std::sqrt(c.ee) * std::sqrt(c.qq);
    if (denominator == 0) continue;
    double score = c.dot / denominator;
    // A NaN score passes this test and the next, as comparisons with NaN are false, and ends up
    // last with a null score.
    if (score <= 0) continue;
    // Rounding can lift a perfect match above 1: for {1, 1, 1} against itself, 3 / (sqrt(3) *
    // sqrt(3)) gives 1.0000000000000002.
    if (score > 1) score = 1;
    scored.emplace_back(score, &row);
  }
  return ranked_json(std::move(scored), limit,
                     {"id", "title", "content", "node_type", "document_id", "ontology_node_id", "source_section"});
}

inline Json reference_vector_search(db::Connection& conn, const std::vector<float>& query, const std::string& org_id,
                                    std::size_t limit) {
  return rank_search_rows(copy_search_rows(conn, org_id), query, limit);
}

// The node's own vector (none: no row, or not whole values), then every candidate row.
inline std::optional<std::vector<float>> copy_own_vector(db::Connection& conn, const std::string& node_id) {
  const auto own = conn.query_value("SELECT embedding FROM kb_embeddings WHERE node_id = ?1", {db::Value(node_id)});
  // An empty blob passes, as 0 % 4 is 0; the similar-node ranking has its own check for an empty
  // query.
  if (!own || own->blob().bytes.size() % 4) return std::nullopt;
  return decode_embedding(own->blob().bytes);
}

// Unlike the search, this takes candidates from every space and any status but archived, and
// leaves out merged nodes and the node itself.
inline std::vector<ReferenceRow> copy_similar_rows(db::Connection& conn, const std::string& node_id) {
  return copy_rows(conn,
                   "SELECT n.id, n.title, n.node_type, n.document_id, e.embedding FROM kb_embeddings e "
                   "JOIN kb_nodes n ON n.id = e.node_id WHERE n.id != ?1 AND n.status != 'archived' AND "
                   "n.merged_into IS NULL",
                   node_id, 4);
}

inline Json rank_similar_rows(const std::vector<ReferenceRow>& rows, const std::vector<float>& query,
                              double min_score, std::size_t limit) {
  ScoredReference scored;
  for (const auto& row : rows) {
    if (row.blob.size() % 4) continue;
    const auto e = decode_embedding(row.blob);
    // Stays 0 for a vector of another length, so such a row is dropped at a min_score of 0.5 but
    // kept at 0 or below. The score is not capped at 1 here.
    double score = 0;
    if (!query.empty() && e.size() == query.size()) {
      const auto c = reference_cosine(query, e);
      const double denominator = std::sqrt(c.ee) * std::sqrt(c.qq);
      score = denominator == 0 ? 0 : c.dot / denominator;
    }
    if (score < min_score) continue;
    scored.emplace_back(score, &row);
  }
  return ranked_json(std::move(scored), limit, {"id", "title", "node_type", "document_id"});
}

inline Json reference_similar_nodes(db::Connection& conn, const std::string& node_id, double min_score,
                                    std::size_t limit) {
  const auto query = copy_own_vector(conn, node_id);
  // A node without a usable vector answers an empty list, and no candidate is read.
  if (!query) return Json::array();
  return rank_similar_rows(copy_similar_rows(conn, node_id), *query, min_score, limit);
}

}  // namespace zelt::testing
