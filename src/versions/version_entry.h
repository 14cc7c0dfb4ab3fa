#pragma once
// One entry of a file's or record's version history, as the history view gets it.
#include <cstdint>
#include <string>

#include "core/json.h"

namespace zelt::versions {

struct VersionEntry {
  std::string source;  // "local" (the version store) or "sync" (a repository commit)
  std::string id;      // the version's id, or the commit id in 40 hexadecimal digits
  std::string time;    // the copy's taken_at, or the commit time
  std::string who;
  std::string reason;
  std::int64_t size = 0;

  // Members source, id, time, who, reason, size in this order.
  Json to_json() const {
    return Json{{"source", source}, {"id", id}, {"time", time}, {"who", who}, {"reason", reason}, {"size", size}};
  }
};

}  // namespace zelt::versions
