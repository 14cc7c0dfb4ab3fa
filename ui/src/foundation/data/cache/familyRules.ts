// Staleness and retry rules that belong to a whole family rather than to the
// view that owns it. Refresh intervals stay with the views.
import type { QueryClient } from "@tanstack/react-query";

const STALE_AFTER: ReadonlyArray<[string, number]> = [
  ["search", 60_000],
  ["space-members", 60_000],
  ["chat-pins", 30_000],
  ["chat-frame", 30_000],
  ["related-knowledge", 300_000],
];

/** Families whose failures show at once, without a second try. */
export const NO_RETRY_FAMILIES = [
  "space-member-list",
  "space-host-lists",
  "space-invitations",
  "space-gitlab-invitations",
  "git-config",
  "recently-deleted",
  "space-machine-names",
  "share-preview",
  "laptops-behind",
] as const;

export function applyFamilyRules(client: QueryClient): void {
  for (const [family, staleTime] of STALE_AFTER) client.setQueryDefaults([family], { staleTime });
  for (const family of NO_RETRY_FAMILIES) client.setQueryDefaults([family], { retry: false });
}
