#pragma once
// Folding a duplicate knowledge node into its canonical node: links, case
// references, children and the corrections that replace it move over, its
// names become aliases, and it stays archived with a pointer to the survivor.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::ai {

struct NodeMergeOutcome {
  bool merged = false;
  std::optional<std::string> reason;  // none when merged
  Json to_json() const;
};

// The answer for two equal ids, given before the database is touched.
std::optional<NodeMergeOutcome> refuse_same_node(std::string_view canonical_id, std::string_view duplicate_id);

// The merge in one transaction under the caller's guard. A refusal is an
// outcome and changes nothing; a failing statement throws AppError Database
// after the rollback, except the move of the case references, whose failure
// leaves them where they were and the merge goes on.
NodeMergeOutcome merge_kb_nodes(db::Connection& conn, std::string_view canonical_id, std::string_view duplicate_id);

}  // namespace zelt::ai
