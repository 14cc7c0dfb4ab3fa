// The reads behind the space views, each under its query family so that a
// leave, a sync or a restore refreshes what it changed.
import { useQuery } from "@tanstack/react-query";

import { bridgeDb } from "../../foundation/data";
import { deletedList, gitSyncConfig, gitSyncGithubInvitationsSent, gitSyncGitlabInvitationsSent, spaceFormer } from "../../foundation/native";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { hostListState, listSpaceMembers } from "./members/memberEntries";

export const spaceKeys = {
  former: (userId: string) => ["former-spaces", userId] as const,
  members: (spaceId: string, userId: string) => ["space-member-list", spaceId, userId] as const,
  hostList: (spaceId: string, userId: string) => ["space-host-lists", spaceId, userId] as const,
  memberNames: (spaceId: string) => ["space-members", spaceId] as const,
  invitations: (spaceId: string) => ["space-invitations", spaceId] as const,
  gitlabInvitations: (spaceId: string) => ["space-gitlab-invitations", spaceId] as const,
  gitConfig: (spaceId: string) => ["git-config", spaceId] as const,
  deleted: (spaceId: string) => ["recently-deleted", spaceId] as const,
  news: (spaceId: string, userId: string, since: string) => ["since-looked", spaceId, userId, since] as const,
};

const useUserId = () => useSpaceStore((s) => s.currentUserId);

export function useFormerSpaces() {
  const userId = useUserId();
  return useQuery({ queryKey: spaceKeys.former(userId), queryFn: () => spaceFormer(), enabled: userId !== "" });
}

export function useSpaceMembers(spaceId: string) {
  const userId = useUserId();
  return useQuery({ queryKey: spaceKeys.members(spaceId, userId), queryFn: () => listSpaceMembers(spaceId, userId) });
}

export function useHostListState(spaceId: string) {
  const userId = useUserId();
  return useQuery({ queryKey: spaceKeys.hostList(spaceId, userId), queryFn: () => hostListState(spaceId, userId) });
}

/** The repository's open GitHub invitations, asked only of an owner of a space on GitHub. */
export function useSentInvitations(spaceId: string, enabled: boolean) {
  return useQuery({ queryKey: spaceKeys.invitations(spaceId), queryFn: () => gitSyncGithubInvitationsSent(spaceId), enabled });
}

/** The project's pending e-mail invitations on GitLab, asked only of an owner of a space on GitLab. */
export function useGitlabInvitations(spaceId: string, enabled: boolean) {
  return useQuery({ queryKey: spaceKeys.gitlabInvitations(spaceId), queryFn: () => gitSyncGitlabInvitationsSent(spaceId), enabled, retry: false });
}

export function useGitConfig(spaceId: string) {
  return useQuery({ queryKey: spaceKeys.gitConfig(spaceId), queryFn: () => gitSyncConfig(spaceId) });
}

export function useDeletedRecords(spaceId: string) {
  return useQuery({ queryKey: spaceKeys.deleted(spaceId), queryFn: () => deletedList(spaceId) });
}

/** The active members' names by user id; whoever is not among them is a former member to the news. */
export async function memberNames(spaceId: string): Promise<Map<string, string>> {
  const rows = await bridgeDb
    .selectFrom("space_members")
    .select(["user_id", "display_name"])
    .where("space_id", "=", spaceId)
    .where("status", "=", "active")
    .execute();
  return new Map(rows.map((r) => [r.user_id ?? "", r.display_name ?? ""]));
}
