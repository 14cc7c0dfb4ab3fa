/*
 * Deletes each link whose rowid is not the smallest among links with equal source, target and
 * type.
 */
#include "seed/migrations/dedupes.h"

namespace zelt::migrations {

void remove_duplicate_links(MigrationRun& run) {
  run.logged(
      "DELETE FROM kb_links WHERE rowid NOT IN "
      "(SELECT MIN(rowid) FROM kb_links GROUP BY source_node_id, target_node_id, link_type)",
      "Migration kb_links dedupe: {}");
}

}  // namespace zelt::migrations
