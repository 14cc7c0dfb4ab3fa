// The steps of a join once the dialog has what it needs: a GitHub invitation
// to the repository accepted first (one no longer open does not stop it), a
// GitLab server's token kept as this computer's sign-in there (and never
// passed on), then the join itself, with another host's token, under the
// user's name. What the invitation names is handed to the landing.
import { queryClient } from "../../../foundation/data";
import { gitSyncGithubAcceptInvitation, gitSyncGitlabSignIn, gitSyncJoinSpace, isInvitationClosed } from "../../../foundation/native";
import { useLandingStore } from "../../../foundation/stores/landingStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import type { InvitationTarget } from "../../../invitations";
import { listUserSpaces, spaceEntryKeys, type SpaceEntry } from "../../spaces/shared";

export interface JoinRequest {
  address: string;
  target: InvitationTarget | null;
  /** The open GitHub invitation to the repository, accepted first. */
  invitationId: number | null;
  /** A GitLab server's token: this computer signs in there with it first. */
  serverToken: { server: string; token: string } | null;
  /** Another host's token, for this repository alone. */
  token: string | null;
}

/** Accepts the invitation; one that is no longer open counts as accepted. */
export async function acceptInvitation(id: number): Promise<void> {
  try {
    await gitSyncGithubAcceptInvitation(id);
  } catch (e) {
    if (!isInvitationClosed(e)) throw e;
  }
}

export async function joinTeamSpace(request: JoinRequest, onAccepted?: (id: number) => void): Promise<SpaceEntry> {
  if (request.invitationId !== null) {
    await acceptInvitation(request.invitationId);
    onAccepted?.(request.invitationId);
  }
  if (request.serverToken) await gitSyncGitlabSignIn({ host: request.serverToken.server, token: request.serverToken.token, need: "sync" });
  const { currentUser, localLogin } = useSpaceStore.getState();
  const joined = await gitSyncJoinSpace({
    remote: request.address,
    token: request.token,
    display_name: currentUser?.name || localLogin || "",
  });
  if (request.target) useLandingStore.getState().setLanding({ spaceId: joined.space_id, target: request.target });
  await queryClient.invalidateQueries({ queryKey: spaceEntryKeys.all });
  const entry = currentUser ? (await listUserSpaces(currentUser.id)).find((s) => s.id === joined.space_id) : undefined;
  return entry ?? { id: joined.space_id, name: joined.name, kind: "team", role: "member" };
}
