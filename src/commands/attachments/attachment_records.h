#pragma once
// Argument records of the chat-attachment commands, decoded in the dispatcher
// (object or array form; every field required; other members ignored). The
// records naming `session_id`, `id` and `filename` share that one field list.
#include <string>

#include "dispatch/decode.h"

namespace zelt {

struct AttachmentSaveArgs {
  std::string session_id;
  std::string id;
  std::string filename;
  std::string data_base64;
  ZELT_RECORD(AttachmentSaveArgs, ZELT_FIELD(session_id), ZELT_FIELD(id), ZELT_FIELD(filename),
              ZELT_FIELD(data_base64))
};

// One attachment's file: registered, read in Base64 or extracted.
struct AttachmentReadArgs {
  std::string session_id;
  std::string id;
  std::string filename;
  ZELT_RECORD(AttachmentReadArgs, ZELT_FIELD(session_id), ZELT_FIELD(id), ZELT_FIELD(filename))
};
using AttachmentRegisterArgs = AttachmentReadArgs;
using AttachmentExtractArgs = AttachmentReadArgs;

struct AttachmentReadRelativeArgs {
  std::string session_id;
  std::string id;
  std::string relative_path;
  ZELT_RECORD(AttachmentReadRelativeArgs, ZELT_FIELD(session_id), ZELT_FIELD(id), ZELT_FIELD(relative_path))
};

struct AttachmentDeleteArgs {
  std::string session_id;
  std::string id;
  ZELT_RECORD(AttachmentDeleteArgs, ZELT_FIELD(session_id), ZELT_FIELD(id))
};

}  // namespace zelt
