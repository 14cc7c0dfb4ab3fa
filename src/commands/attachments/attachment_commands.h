#pragma once
// The chat attachments' files: saved or registered, read back whole or by an
// extraction artefact's relative path, extracted through MinerU into
// "extracted.md" and "images", and deleted with their folder. None of them
// touches the database: the page keeps the catalogue from their answers.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json attachment_save(CallContext& ctx);
Json attachment_register(CallContext& ctx);
Json attachment_read_base64(CallContext& ctx);
Json attachment_read_relative(CallContext& ctx);
Json attachment_extract(CallContext& ctx);
Json attachment_delete(CallContext& ctx);
}  // namespace zelt::commands
