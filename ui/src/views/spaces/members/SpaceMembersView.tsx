// "Members of {space}": who is in the team space and with which role, the
// owner's changes, the user's own leave, and the owner's invitation tools.
// Where the team's git host keeps the people, the list is the host's and
// only it can change them.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { errorText, gitSyncGithubRemoveAccess, type GitConfig, type SentInvitation } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { leaveSpace } from "../leave/leaveSpace";
import { formatMemberListAgo } from "../shared";
import { mountedOwnerTools } from "../spaceSlots";
import { spaceKeys, useGitConfig, useHostListState, useSentInvitations, useSpaceMembers } from "../spaceQueries";
import { LEAVE_TEXTS, MEMBER_TEXTS, MENU_TEXTS, ROLE_LABELS } from "../spaceTexts";
import { leavePrompt } from "./leaveRules";
import { setMemberRole } from "./memberChanges";
import type { HostListState, MemberEntry } from "./memberEntries";
import { RemoveMemberDialog } from "./RemoveMemberDialog";

export interface SpaceMembersViewProps {
  spaceId: string;
  spaceName: string;
  /** The leave went through (or the user is out of the space): the menu closes. */
  onDone: () => void;
}

/** The host name of the repository address, else a name for any host. */
export function repositoryHost(config: GitConfig | null | undefined): string {
  try {
    return (config?.remote && new URL(config.remote).hostname) || MEMBER_TEXTS.someHost;
  } catch {
    return MEMBER_TEXTS.someHost;
  }
}

function HostNote({ state, host }: { state: HostListState; host: string }) {
  const when = state.at
    ? MEMBER_TEXTS.refreshed(formatMemberListAgo(state.at)) + (state.stale ? MEMBER_TEXTS.staleList : "")
    : MEMBER_TEXTS.notReadYet;
  return (
    <p className="members-note muted">
      {MEMBER_TEXTS.hostManaged(host)} {when}
    </p>
  );
}

interface RowProps {
  member: MemberEntry;
  /** The list is the space's own: its ids tell apart members whose names look alike. */
  showId: boolean;
  ownerActions: boolean;
  onRole: (role: "owner" | "member") => void;
  onRemove: () => void;
  onLeave: () => void;
  busy: boolean;
}

function MemberRow({ member, showId, ownerActions, onRole, onRemove, onLeave, busy }: RowProps) {
  return (
    <li className="member-row">
      <div className="member-line">
        <span className="member-name">
          {member.name.trim() || MEMBER_TEXTS.aMember}
          {member.me && <span className="muted">{MEMBER_TEXTS.you}</span>}
        </span>
        <span className={`member-role role-${member.role}`}>{ROLE_LABELS[member.role]}</span>
      </div>
      {(showId || member.login) && (
        <span className="member-ids muted">
          {showId && (
            <span className="member-id" title={MEMBER_TEXTS.idTitle}>
              {MEMBER_TEXTS.id(member.userId)}
            </span>
          )}
          {member.login && <span className="member-login">{member.login}</span>}
        </span>
      )}
      {(member.me || ownerActions) && (
        <div className="member-actions">
          {member.me && (
            <button className="link-button" aria-label={MEMBER_TEXTS.leaveLabel} onClick={onLeave}>
              {MEMBER_TEXTS.leave}
            </button>
          )}
          {!member.me && ownerActions && (
            <>
              <button className="link-button" disabled={busy} onClick={() => onRole(member.role === "owner" ? "member" : "owner")}>
                {member.role === "owner" ? MEMBER_TEXTS.makeMember : MEMBER_TEXTS.makeOwner}
              </button>
              <button className="link-button danger-text" disabled={busy} onClick={onRemove}>
                {MEMBER_TEXTS.remove}
              </button>
            </>
          )}
        </div>
      )}
    </li>
  );
}

function PendingInvitations({ spaceId, invitations }: { spaceId: string; invitations: readonly SentInvitation[] }) {
  const queries = useQueryClient();
  const [cancelling, setCancelling] = useState<string | null>(null);
  if (invitations.length === 0) return null;
  const cancel = async (login: string) => {
    setCancelling(login);
    try {
      await gitSyncGithubRemoveAccess(spaceId, login);
      await queries.invalidateQueries({ queryKey: spaceKeys.invitations(spaceId) });
    } catch (e) {
      toast.error(errorText(e));
    } finally {
      setCancelling(null);
    }
  };
  return (
    <section className="members-section">
      <h4>{MEMBER_TEXTS.invitedHeading}</h4>
      <ul className="member-list">
        {invitations.map((i) => (
          <li key={i.id} className="member-row">
            <div className="member-line">
              <span className="member-name">{i.login}</span>
              <button className="link-button" disabled={cancelling !== null} onClick={() => void cancel(i.login)}>
                {MEMBER_TEXTS.cancelInvitation}
              </button>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}

function LeavePanel({ spaceId, spaceName, members, hostKept, host, onBack, onDone }: {
  spaceId: string;
  spaceName: string;
  members: readonly MemberEntry[];
  hostKept: boolean;
  host: string;
  onBack: () => void;
  onDone: () => void;
}) {
  const [leaving, setLeaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const prompt = leavePrompt(members, spaceName, hostKept, host);
  const leave = async () => {
    setLeaving(true);
    setFailure(null);
    const outcome = await leaveSpace(spaceId);
    setLeaving(false);
    if (!outcome.ok) {
      setFailure(outcome.reason);
      return;
    }
    if (!outcome.unconfirmed) toast.success(LEAVE_TEXTS.left(outcome.name || spaceName));
    for (const warning of outcome.warnings) toast(warning, { duration: 12_000 });
    onDone();
  };
  return (
    <div className="leave-panel" role="group" aria-label={MEMBER_TEXTS.leaveLabel}>
      <p>{prompt.text}</p>
      {failure && (
        <p className="failed" role="alert">
          {failure}
        </p>
      )}
      <div className="space-form-actions">
        {prompt.blocked ? (
          <button className="button" onClick={onBack}>
            {MENU_TEXTS.back}
          </button>
        ) : (
          <>
            <button className="button" disabled={leaving} onClick={onBack}>
              {MENU_TEXTS.cancel}
            </button>
            <button className="button danger" disabled={leaving} onClick={() => void leave()}>
              {leaving ? LEAVE_TEXTS.busy : LEAVE_TEXTS.confirm(spaceName)}
            </button>
          </>
        )}
      </div>
    </div>
  );
}

export function SpaceMembersView({ spaceId, spaceName, onDone }: SpaceMembersViewProps) {
  const userId = useSpaceStore((s) => s.currentUserId);
  const members = useSpaceMembers(spaceId);
  const hostList = useHostListState(spaceId);
  const config = useGitConfig(spaceId).data?.config ?? null;
  const [removing, setRemoving] = useState<MemberEntry | null>(null);
  const [askingLeave, setAskingLeave] = useState(false);
  const [changing, setChanging] = useState(false);

  const list = members.data ?? [];
  const me = list.find((m) => m.me);
  const owner = me?.role === "owner";
  const hostKept = hostList.data != null;
  const github = config?.host_kind === "github";
  const invitations = useSentInvitations(spaceId, owner && github);
  const host = repositoryHost(config);
  const OwnerTools = mountedOwnerTools();

  if (members.isPending || hostList.isPending) return <p className="muted space-view-note">{MEMBER_TEXTS.reading}</p>;
  if (members.isError) return <p className="failed space-view-note">{errorText(members.error)}</p>;

  if (askingLeave) {
    return (
      <LeavePanel
        spaceId={spaceId}
        spaceName={spaceName}
        members={list}
        hostKept={hostKept}
        host={host}
        onBack={() => setAskingLeave(false)}
        onDone={onDone}
      />
    );
  }

  const changeRole = async (member: MemberEntry, role: "owner" | "member") => {
    setChanging(true);
    try {
      const outcome = await setMemberRole(userId, spaceId, member.userId, role);
      if (!outcome.ok) toast.error(outcome.reason);
    } catch (e) {
      toast.error(errorText(e));
    } finally {
      setChanging(false);
    }
  };

  return (
    <div className="members-view">
      {hostList.data && <HostNote state={hostList.data} host={host} />}
      <ul className="member-list">
        {list.map((m) => (
          <MemberRow
            key={m.userId}
            member={m}
            showId={!hostKept}
            ownerActions={owner && !hostKept}
            busy={changing}
            onRole={(role) => void changeRole(m, role)}
            onRemove={() => setRemoving(m)}
            onLeave={() => setAskingLeave(true)}
          />
        ))}
      </ul>
      {owner && github && invitations.data && <PendingInvitations spaceId={spaceId} invitations={invitations.data} />}
      {owner ? OwnerTools && <OwnerTools spaceId={spaceId} spaceName={spaceName} config={config} /> : <p className="members-note muted">{MEMBER_TEXTS.ownerTools}</p>}
      {removing && (
        <RemoveMemberDialog
          spaceId={spaceId}
          spaceName={spaceName}
          member={removing}
          members={list}
          config={config}
          invitations={github ? (invitations.data ?? null) : null}
          onClose={() => setRemoving(null)}
        />
      )}
    </div>
  );
}
