#pragma once
// Merging one copy of a document into the other: the plan carried out in one
// transaction (what pointed at a dropped section moves to its partner or goes,
// then the dropped document and its sections), and afterwards its stored file
// and figures folder removed, all in one hold of the database guard.
#include <filesystem>
#include <string_view>

#include "ai/consolidation/document_merge_plan.h"
#include "core/db/slot.h"

namespace zelt::ai {

// The blocking body of the merge; answers the plan it carried out. The plan's
// failures, AppError Database with the transaction rolled back; the file
// removals' failures are ignored. The stored file goes only when no other
// document names it and it lies inside `data_dir`.
MergeReport apply_document_merge(db::DatabaseSlot& slot, std::string_view org_id, std::string_view keep,
                                 std::string_view drop, const std::filesystem::path& data_dir);

}  // namespace zelt::ai
