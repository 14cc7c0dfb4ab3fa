#pragma once
// What the caller of an import passes to every import step: the target space,
// this computer, and where the tree comes from.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.h"
#include "core/seams.h"
#include "sync/space/progress.h"

namespace zelt::sync {

// Reads one file of the tree as it stood after this computer's last sync:
// its bytes, or none when it is not there.
using BaseReader = std::function<std::optional<std::string>(std::string_view rel)>;

struct ImportContext {
  std::string space_id;                 // the target space (organizations.id)
  std::string machine_id;               // this computer's machine id
  std::filesystem::path data_dir;       // the application-data directory
  std::string app_version;              // this program's own version
  ProgressSink progress;
  BaseReader base_reader;               // empty for a bundle
  bool repository = false;              // the tree is the space's own repository (git sync)
  // The person signed in here, when known: no member file speaks for them.
  std::optional<std::string> signed_in;
  // Dates what the import writes (merged stamps, conflicts, versions); the
  // system clock when none is given.
  const platform::Clock* clock = nullptr;
};

// The context's clock, or the system clock.
const platform::Clock& import_clock(const ImportContext& context);
// The current time as stored text ("…SS.mmmZ"), by the context's clock.
std::string import_now_iso(const ImportContext& context);

}  // namespace zelt::sync
