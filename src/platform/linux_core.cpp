/*
 * Fills the seams for paths, computer name, HTTP, file opener and secrets with Linux
 * implementations where the caller left them null; a seam already set, such as a test's own, is
 * kept.
 */
#include "platform/linux_core.h"

#include "platform/curl_http_client.h"
#include "platform/gio_file_opener.h"
#include "platform/libsecret_store.h"
#include "platform/linux_computer_name.h"
#include "platform/linux_paths.h"

namespace zelt::platform {

CoreDeps with_linux_seams(CoreDeps deps) {
  if (!deps.paths) deps.paths = std::make_shared<XdgAppPaths>(deps.config.identifier);
  if (!deps.computer_name) deps.computer_name = std::make_shared<LinuxComputerNameSources>();
  if (!deps.http) deps.http = make_http_client();
  if (!deps.opener) deps.opener = std::make_shared<GioFileOpener>();
  if (!deps.secrets) deps.secrets = std::make_shared<LibsecretStore>();
  return deps;
}

}  // namespace zelt::platform
