#pragma once
// The messages of an answer stream on the page's channel: any number of
// chunks, then exactly one closing message. Members in their fixed order,
// `kind` first.
#include <string>

#include "core/json.h"

namespace zelt::ai::stream_event {

Json chunk(std::string text);
Json finished();
Json cancelled();
Json failed(std::string message);
// `cause` is one of refusal_cause's (or null), and always present.
Json refused(long status, std::string host, Json cause);

}  // namespace zelt::ai::stream_event
