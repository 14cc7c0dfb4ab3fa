#pragma once
// Before a document is stored: is one with the same content known already, here
// or among the documents other computers wrote into the space's repository?
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct FindByHashArgs {
  std::string hash;
  std::optional<std::string> org_id;  // blank or absent: the personal space's repository, every space here
  ZELT_RECORD(FindByHashArgs, ZELT_FIELD(hash), ZELT_FIELD(org_id))
};

namespace commands {
Json sync_find_document_by_hash(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
