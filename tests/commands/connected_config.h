#pragma once
// The git config a GitHub connection leaves in a sync folder, for the command
// tests that need a space to look connected without a server behind it.
#include "git_sync/git_config.h"

namespace zelt::testing {

inline git_sync::GitConfig a_config() {
  git_sync::GitConfig c;
  c.remote = "https://github.com/me/notes.git";
  c.transport = "https";
  c.branch = "main";
  c.connected_at = "2026-01-01T00:00:00.000Z";
  c.host_kind = "github";
  return c;
}

}  // namespace zelt::testing
