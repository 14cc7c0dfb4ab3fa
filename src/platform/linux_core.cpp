#include "platform/linux_core.h"

#include "ai/embedding_engine.h"
#include "platform/curl_http_client.h"
#include "platform/gio_file_opener.h"
#include "platform/libsecret_store.h"
#include "platform/linux_computer_name.h"
#include "platform/linux_model_search.h"
#include "platform/linux_paths.h"
#include "platform/linux_resource_dir.h"
#include "team/host/team_sync_hooks.h"
#include "team/tick/auto_sync_tick.h"

namespace zelt::platform {

CoreDeps with_linux_seams(CoreDeps deps) {
  if (!deps.paths) deps.paths = std::make_shared<XdgAppPaths>(deps.config.identifier);
  if (!deps.computer_name) deps.computer_name = std::make_shared<LinuxComputerNameSources>();
  if (!deps.http) deps.http = make_http_client();
  if (!deps.opener) deps.opener = std::make_shared<GioFileOpener>();
  if (!deps.secrets) deps.secrets = std::make_shared<LibsecretStore>();
  return deps;
}

std::unique_ptr<Core> make_core(std::optional<std::filesystem::path> data_dir, std::shared_ptr<EventSink> events,
                                AppConfig config, std::shared_ptr<HiddenWindows> windows) {
  CoreDeps deps;
  deps.windows = std::move(windows);
  deps.config = std::move(config);
  if (deps.config.python.resource_dir.empty())
    if (auto resources = resolve_resource_dir()) deps.config.python.resource_dir = *resources;
  if (data_dir) deps.paths = std::make_shared<FixedAppPaths>(*data_dir);
  deps.events = std::move(events);
  auto core = std::make_unique<Core>(with_linux_seams(std::move(deps)));
  set_embedder(*core, std::make_shared<ai::EmbeddingEngine>(process_model_search_inputs()));
  team::install_team_sync_hooks(*core);
  team::install_auto_sync_tick(*core);
  return core;
}

}  // namespace zelt::platform
