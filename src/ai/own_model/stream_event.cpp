/*
 * Builds the JSON messages of an answer stream; each one starts in `of_kind` and then gets its own
 * members. Nothing is sent here.
 */
#include "ai/own_model/stream_event.h"

namespace zelt::ai::stream_event {

namespace {
Json of_kind(const char* kind) {
  Json event = Json::object();
  // Set before the caller adds its members, which keeps `kind` at the front.
  event["kind"] = kind;
  return event;
}
}  // namespace

Json chunk(std::string text) {
  Json event = of_kind("chunk");
  event["text"] = std::move(text);
  return event;
}

Json finished() { return of_kind("finished"); }

Json cancelled() { return of_kind("cancelled"); }

Json failed(std::string message) {
  Json event = of_kind("failed");
  event["message"] = std::move(message);
  return event;
}

Json refused(long status, std::string host, Json cause) {
  Json event = of_kind("refused");
  event["status"] = status;
  event["host"] = std::move(host);
  event["cause"] = std::move(cause);
  return event;
}

}  // namespace zelt::ai::stream_event
