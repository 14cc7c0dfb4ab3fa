// The answers of the team-space commands the spaces views call, and the
// payload of the membership events, as the native side sends them.
import type { ChangeRow } from "./syncAnswers";

/** The answer of `space_leave`. */
export interface SpaceLeaveAnswer {
  space_id: string;
  name: string;
  warnings: string[];
  /** Another account of this computer is still in the space: its data stayed. */
  shared_computer: boolean;
  /** The leave is finished; false while the repository has not confirmed it. */
  confirmed: boolean;
}

/** A team space the user is no longer in whose data is still on this computer (`space_former`). */
export interface FormerSpace {
  space_id: string;
  name: string;
  /** The user left it (an owner did not remove them). */
  left: boolean;
  left_at: string | null;
  /** The repository never confirmed the leave. */
  unconfirmed: boolean;
}

/** The payload of "space-left" and "space-back", and the event a removal of data may answer. */
export interface MembershipEvent {
  space_id: string;
  person: string;
  at: string;
  shared_computer: boolean;
}

/** The answer of `space_remove_data`. */
export interface SpaceRemoveDataAnswer {
  others_leave: MembershipEvent | null;
}

/** One listed record of `deleted_list`. */
export interface DeletedEntry {
  table: string;
  id: string;
  /** "case", "manual" or "knowledge". */
  kind: string;
  title: string;
  deleted_at: string;
  /** The computer a synced deletion came from; null for one made here. */
  machine_id: string | null;
}

/** The answer of `deleted_restore`. */
export interface DeletedRestoreAnswer {
  title: string;
  rows: number;
  /** Links that could not come back, their other end being gone. */
  left_out: number;
  /** The first restore of the space: older versions would undo it. */
  first_in_space: boolean;
}

/** A case row of the news also counts the findings it brought, per user id. */
export interface NewsRow extends ChangeRow {
  findings_added?: number;
  findings_by?: Record<string, number>;
}

/** The answer of `sync_news`. */
export interface SyncNews {
  rows: NewsRow[];
  /** New pieces of knowledge per user id, where the reports counted them. */
  knowledge_by: Record<string, number>;
}

/** An open invitation of `git_sync_github_invitations_sent`. */
export interface SentInvitation {
  id: number;
  login: string;
  created_at: string;
}

/** The answer of `git_sync_join_space`: the joined space; `outcome` is its first sync's. */
export interface JoinedSpace {
  space_id: string;
  name: string;
  outcome?: unknown;
}

/** An open invitation to the signed-in GitHub account (`git_sync_github_my_invitations`). */
export interface MyInvitation {
  id: number;
  /** "owner/name". */
  repository: string;
  /** The repository's address to join. */
  remote: string;
  inviter: string | null;
}

/** The answer of `git_sync_github_invite`: "invited", or "member" when the account already had access. */
export interface GithubInviteAnswer {
  status: string;
  login: string;
  repository: string;
}

/** The answer of `git_sync_gitlab_invite`: added, member, raised, waiting, known or invited. */
export interface GitlabInviteAnswer {
  status: string;
  who: string;
  project: string;
}

/** A pending e-mail invitation of `git_sync_gitlab_invitations_sent`. */
export interface GitlabSentInvitation {
  email: string;
  created_at: string;
}

/** What sharing a machine moves (`space_share_preview`), or moved (`space_share_machine`). */
export interface SharePreview {
  documents: number;
  nodes: number;
  statements: number;
  cases: number;
  subsystems: number;
  links_removed: number;
  left_unfiled: number;
  /** The names of the machines that move together, the family's root first. */
  machines: string[];
  family: string | null;
  /** The machine asked for is the family's root. */
  family_itself: boolean;
  /** Why it cannot be shared yet; every count is 0 then. */
  refusal: string | null;
}
