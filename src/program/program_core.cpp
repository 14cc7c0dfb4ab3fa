/*
 * Assembles the program's Core for Linux. The caller's values go into the dependencies first, the
 * Linux parts are added to them, and the Core is built from the result. The embedder and the team
 * hooks are attached afterwards, since they need a finished Core.
 */
#include "program/program_core.h"

#include "ai/embedding_engine.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "platform/linux_resource_dir.h"
#include "program/linux_model_search.h"
#include "team/host/team_sync_hooks.h"
#include "team/tick/auto_sync_tick.h"

namespace zelt::program {

std::unique_ptr<Core> make_core(std::optional<std::filesystem::path> data_dir, std::shared_ptr<platform::EventSink> events,
                                AppConfig config, std::shared_ptr<platform::HiddenWindows> windows) {
  CoreDeps deps;
  deps.windows = std::move(windows);
  deps.config = std::move(config);
  // A configured resource folder wins; one is looked up only when none is set, and the setting
  // stays empty when none is found.
  if (deps.config.python.resource_dir.empty())
    if (auto resources = platform::resolve_resource_dir()) deps.config.python.resource_dir = *resources;
  // Without a `data_dir` the paths are left as CoreDeps starts them.
  if (data_dir) deps.paths = std::make_shared<platform::FixedAppPaths>(*data_dir);
  deps.events = std::move(events);
  auto core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
  set_embedder(*core, std::make_shared<ai::EmbeddingEngine>(process_model_search_inputs()));
  team::install_team_sync_hooks(*core);
  team::install_auto_sync_tick(*core);
  return core;
}

}  // namespace zelt::program
