// What the sync views' tests share: a repository status, a status line, and
// rendering inside the window's query cache.
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";

import { queryClient } from "../../foundation/data";
import type { GitConfig, RepositoryStatus, SyncStatus } from "../../foundation/native";
import { DEFAULT_GIT_CONFIG } from "../../sync/gitConfig";

export const THIS_MACHINE = { id: "m-here", name: "Bench laptop" };

export function configOf(more: Partial<GitConfig> = {}): GitConfig {
  return {
    ...DEFAULT_GIT_CONFIG,
    include: { ...DEFAULT_GIT_CONFIG.include },
    remote: "https://git.example.com/team/zelt-sync.git",
    username: "git",
    connected_at: "2026-03-01T10:00:00.000Z",
    ...more,
  };
}

export function repositoryOf(config: GitConfig | null, more: Partial<RepositoryStatus> = {}): RepositoryStatus {
  return { config, has_token: true, machine: THIS_MACHINE, machines: [], ...more };
}

export function statusOf(space: string, more: Partial<SyncStatus> = {}): SyncStatus {
  return { space_id: space, state: "idle", text: "Up to date", last_sync_at: null, last_error: null, to_decide: 0, auto: true, ...more };
}

export function renderWithQueries(ui: ReactNode) {
  return render(<QueryClientProvider client={queryClient}>{ui}</QueryClientProvider>);
}
