/*
 * Reads knowledge nodes with their stored vectors into rows that both rankings use, either a slice
 * at a time by rowid or one node again. Each row carries the filter flags, the raw vector bytes
 * and, per ranking, the first column whose storage class does not fit. A bad column does not stop
 * the reading: it is kept as a fault, which column_fault_error can turn into an error later. Two
 * lookups translate an embedding's rowid or a node's id into the node rowid that the single-row
 * read takes.
 */
#include "ai/knowledge/node_vector_rows.h"

#include <sqlite3.h>

#include <array>

#include <fmt/format.h>

namespace zelt::ai {

namespace {

// Both rankings' candidate columns, then the vector; the same statement serves
// the slices of a first reading and the single rows read again after a change.
#define ZELT_NODE_VECTOR_COLUMNS                                                                                 \
  "SELECT n.rowid, e.rowid, n.org_id, typeof(n.org_id), coalesce(n.status = 'approved', 0),\n"                 \
  "       coalesce(n.status != 'archived', 0) AND n.merged_into IS NULL,\n"                                      \
  "       typeof(n.id), typeof(n.title), typeof(n.content), typeof(n.node_type), typeof(n.document_id),\n"        \
  "       typeof(n.ontology_node_id), typeof(n.source_section), typeof(e.embedding), e.embedding\n"               \
  "  FROM kb_nodes n\n"                                                                                           \
  "  LEFT JOIN kb_embeddings e ON e.node_id = n.id\n"

// The lower bound is inclusive: after a slice that ended at rowid 40 the next one starts at 41.
// Nodes without an embedding count towards the limit too.
constexpr std::string_view kSlice = ZELT_NODE_VECTOR_COLUMNS " WHERE n.rowid >= ?1 ORDER BY n.rowid LIMIT ?2";
constexpr std::string_view kOne = ZELT_NODE_VECTOR_COLUMNS " WHERE n.rowid = ?1";
#undef ZELT_NODE_VECTOR_COLUMNS

// The inner join finds nothing for an embedding whose node is gone.
constexpr std::string_view kNodeOfEmbedding =
    "SELECT n.rowid FROM kb_embeddings e JOIN kb_nodes n ON n.id = e.node_id WHERE e.rowid = ?1";
constexpr std::string_view kNodeRowid = "SELECT rowid FROM kb_nodes WHERE id = ?1";

// Maps the names typeof() gives; the one left over is "blob".
int storage_class(std::string_view type_of) {
  if (type_of == "null") return SQLITE_NULL;
  if (type_of == "integer") return SQLITE_INTEGER;
  if (type_of == "real") return SQLITE_FLOAT;
  if (type_of == "text") return SQLITE_TEXT;
  return SQLITE_BLOB;
}

std::string_view class_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

// The node's typeof() columns in the statement, in the order of vector_search's answer.
enum NodeColumn { kId, kTitle, kContent, kNodeType, kDocumentId, kOntologyNodeId, kSourceSection, kColumnCount };
// Position of typeof(n.id) in the SELECT. The seven typeof columns fill 6 to 12, the embedding's
// type is at 13 and its bytes at 14, so a change to the column list must be carried over here and
// to the fixed indexes in row_of.
constexpr int kFirstTypeOf = 6;
constexpr int kEmbeddingTypeOf = kFirstTypeOf + kColumnCount;
// Indexed by NodeColumn, like kColumnNames, so both must keep the enum's order.
constexpr bool kNullable[kColumnCount] = {false, false, false, false, true, true, true};

constexpr std::array<NodeColumn, 7> kSearchColumns = {kId,         kTitle,          kContent,      kNodeType,
                                                      kDocumentId, kOntologyNodeId, kSourceSection};
// The similar ranking has fewer columns, so the same node column can have another index:
// document_id is 4 in the search list and 3 here.
constexpr std::array<NodeColumn, 4> kSimilarColumns = {kId, kTitle, kNodeType, kDocumentId};
constexpr std::string_view kColumnNames[kColumnCount] = {"id",          "title",           "content", "node_type",
                                                         "document_id", "ontology_node_id", "source_section"};

template <std::size_t N>
ColumnFault first_fault(const std::array<int, kColumnCount>& classes, int embedding_class,
                        const std::array<NodeColumn, N>& columns) {
  // The index reported is the place in the ranking's own list, and the earliest fault wins. NULL
  // passes only in nullable columns.
  for (std::size_t i = 0; i < N; ++i) {
    const int found = classes[columns[i]];
    if (found != SQLITE_TEXT && !(kNullable[columns[i]] && found == SQLITE_NULL))
      return ColumnFault{static_cast<int>(i), found};
  }
  // The embedding counts as the column after the list: index 7 for search, 4 for similar.
  if (embedding_class != SQLITE_BLOB) return ColumnFault{static_cast<int>(N), embedding_class};
  return {};
}

std::string_view fault_column_name(const ColumnFault& fault, bool for_search) {
  const std::size_t count = for_search ? kSearchColumns.size() : kSimilarColumns.size();
  if (static_cast<std::size_t>(fault.column) == count) return "embedding";
  return kColumnNames[for_search ? kSearchColumns[fault.column] : kSimilarColumns[fault.column]];
}

std::string_view column_text(sqlite3_stmt* stmt, int at) {
  // The text is fetched before its byte count, as SQLite may convert the value on this call. The
  // view lasts only until the statement moves on.
  const auto* text = sqlite3_column_text(stmt, at);
  return text ? std::string_view(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, at)))
              : std::string_view();
}

// Needs a statement standing on a row of the shared column list.
NodeVectorRow row_of(db::Statement& statement) {
  sqlite3_stmt* stmt = statement.raw();
  NodeVectorRow row;
  row.node_rowid = sqlite3_column_int64(stmt, 0);
  // Without an embedding the row keeps just its node rowid, which still lets a slice report how
  // far it got.
  if (sqlite3_column_type(stmt, 1) == SQLITE_NULL) return row;
  row.embedding_rowid = sqlite3_column_int64(stmt, 1);
  // An org_id of another storage class is left unset instead of being converted to text.
  if (column_text(stmt, 3) == "text") row.org_id = std::string(column_text(stmt, 2));
  // A NULL status makes a node neither approved nor live, because the SQL coalesces both
  // comparisons to 0.
  row.approved = sqlite3_column_int(stmt, 4) != 0;
  row.live = sqlite3_column_int(stmt, 5) != 0;
  std::array<int, kColumnCount> classes{};
  for (int c = 0; c < kColumnCount; ++c) classes[c] = storage_class(column_text(stmt, kFirstTypeOf + c));
  const int embedding_class = storage_class(column_text(stmt, kEmbeddingTypeOf));
  row.search_fault = first_fault(classes, embedding_class, kSearchColumns);
  row.similar_fault = first_fault(classes, embedding_class, kSimilarColumns);
  if (embedding_class == SQLITE_BLOB) {
    const void* bytes = sqlite3_column_blob(stmt, kEmbeddingTypeOf + 1);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, kEmbeddingTypeOf + 1));
    // SQLite gives a null pointer for a zero-length blob; stored then stays empty. The bytes are
    // copied because the next step invalidates them.
    if (bytes) row.stored.assign(static_cast<const char*>(bytes), size);
  }
  return row;
}

}  // namespace

// Appends to rows without clearing them and returns the last node rowid read, or none when no node
// is at or after first.
std::optional<std::int64_t> read_node_vector_rows(db::Connection& conn, std::int64_t first, std::size_t count,
                                                  std::vector<NodeVectorRow>& rows) {
  auto slice = conn.prepare_cached(kSlice);
  slice.bind(1, db::Value(static_cast<long long>(first)));
  slice.bind(2, db::Value(static_cast<long long>(count)));
  std::optional<std::int64_t> last;
  while (slice.step()) {
    rows.push_back(row_of(slice));
    last = rows.back().node_rowid;
  }
  return last;
}

std::optional<NodeVectorRow> read_node_vector_row(db::Connection& conn, std::int64_t node_rowid) {
  auto one = conn.prepare_cached(kOne);
  one.bind(1, db::Value(static_cast<long long>(node_rowid)));
  if (!one.step()) return std::nullopt;
  NodeVectorRow row = row_of(one);
  // A node without an embedding gives the same answer as a node that does not exist.
  if (!row.embedding_rowid) return std::nullopt;
  return row;
}

std::optional<std::int64_t> node_rowid_of_embedding(db::Connection& conn, std::int64_t embedding_rowid) {
  return conn.query_int(kNodeOfEmbedding, {db::Value(static_cast<long long>(embedding_rowid))});
}

std::optional<std::int64_t> node_rowid_of(db::Connection& conn, std::string_view node_id) {
  return conn.query_int(kNodeRowid, {db::Value(node_id)});
}

// Pass the for_search that matches the fault: index 4 names document_id for search but the
// embedding for similar. An integer there reads "Invalid column type Integer at index: 4, name:
// document_id".
AppError column_fault_error(const ColumnFault& fault, bool for_search) {
  return AppError::database(fmt::format("Invalid column type {} at index: {}, name: {}", class_name(fault.found),
                                        fault.column, fault_column_name(fault, for_search)),
                            SQLITE_MISMATCH, SQLITE_MISMATCH);
}

}  // namespace zelt::ai
