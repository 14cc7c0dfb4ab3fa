// Whether a space's repository can carry invitations, from its sync
// configuration: on GitHub's web host, on a GitLab server (the host kind, or
// "gitlab" in the host's name), on another https host (which Zelt cannot ask
// who is in it), or not at all, with the reason that blocks the link.
import type { GitConfig } from "../foundation/native";
import { isGithubRemote, looksLikeGitlab, remoteKind } from "../sync/addresses";

export type Reach = "github" | "gitlab" | "token";
export type BlockedReason = "nowhere" | "http" | "folder" | "other_host";

export interface InviteReach {
  reach: Reach | null;
  /** Why no link can be sent; null when one can (GitHub or GitLab). */
  blocked: BlockedReason | null;
}

export function inviteReach(config: GitConfig | null | undefined): InviteReach {
  const remote = config?.remote?.trim() ?? "";
  if (remote === "") return { reach: null, blocked: "nowhere" };
  const kind = remoteKind(remote, config?.host_kind);
  if (kind === "http") return { reach: null, blocked: "http" };
  if (kind === "share") return { reach: null, blocked: "folder" };
  if (isGithubRemote(remote)) return { reach: "github", blocked: null };
  if (config?.host_kind === "gitlab" || looksLikeGitlab(remote)) return { reach: "gitlab", blocked: null };
  return { reach: "token", blocked: "other_host" };
}
