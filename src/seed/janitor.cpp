#include "seed/janitor.h"

namespace zelt {

void clean_orphan_attachments(Core&, const std::filesystem::path&) {}

}  // namespace zelt
