// Removing a member from a team space, and, for a GitHub account this
// computer has reason to trust is theirs, taking back its access to the
// team's repository. A failed take-back can be tried again from here.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";

import { errorText, gitSyncGithubRemoveAccess, openAddress, type GitConfig, type SentInvitation } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { gitlabMembersPage } from "../../../sync";
import { spaceKeys } from "../spaceQueries";
import { MENU_TEXTS, MEMBER_TEXTS, REMOVE_MEMBER_TEXTS } from "../spaceTexts";
import { SpaceDialog } from "../switcher/SpaceDialog";
import { removeMember } from "./memberChanges";
import type { MemberEntry } from "./memberEntries";
import { invitedHere, removeAccessStartsTicked, removeAccessWarning, type AccessFacts } from "./removeAccess";

export interface RemoveMemberDialogProps {
  spaceId: string;
  spaceName: string;
  member: MemberEntry;
  members: readonly MemberEntry[];
  config: GitConfig | null;
  /** The open GitHub invitations, null until they loaded. */
  invitations: readonly SentInvitation[] | null;
  onClose: () => void;
}

type Step = { kind: "ask" } | { kind: "removing" } | { kind: "taking-back" } | { kind: "access-failed"; message: string };

export function RemoveMemberDialog({ spaceId, spaceName, member, members, config, invitations, onClose }: RemoveMemberDialogProps) {
  const userId = useSpaceStore((s) => s.currentUserId);
  const queries = useQueryClient();
  const login = member.github;
  const facts: AccessFacts | null = login
    ? {
        login,
        invitedHere: invitedHere(spaceId),
        namedByOther: members.some((m) => m.userId !== member.userId && m.github?.toLowerCase() === login.toLowerCase()),
        openInvitations: invitations,
      }
    : null;
  // Follows the facts (the invitations may load while the dialog is open) until the user decides.
  const [choice, setTakeBack] = useState<boolean | null>(null);
  const takeBack = choice ?? (facts ? removeAccessStartsTicked(facts) : false);
  const [step, setStep] = useState<Step>({ kind: "ask" });
  const [failure, setFailure] = useState<string | null>(null);
  const name = member.name.trim() || null;
  const busy = step.kind === "removing" || step.kind === "taking-back";

  const takeBackAccess = async (account: string) => {
    setStep({ kind: "taking-back" });
    try {
      await gitSyncGithubRemoveAccess(spaceId, account);
      void queries.invalidateQueries({ queryKey: spaceKeys.invitations(spaceId) });
      onClose();
    } catch (e) {
      setStep({ kind: "access-failed", message: errorText(e) });
    }
  };

  const remove = async () => {
    setStep({ kind: "removing" });
    setFailure(null);
    let outcome;
    try {
      outcome = await removeMember(userId, spaceId, member.userId);
    } catch (e) {
      outcome = { ok: false as const, reason: errorText(e) };
    }
    if (!outcome.ok) {
      setFailure(outcome.reason);
      setStep({ kind: "ask" });
      return;
    }
    if (login && takeBack) await takeBackAccess(login);
    else onClose();
  };

  if (step.kind === "access-failed" && login) {
    return (
      <SpaceDialog label={REMOVE_MEMBER_TEXTS.tryAgain(login)} onCancel={onClose}>
        <p className="confirm-question failed">{REMOVE_MEMBER_TEXTS.accessFailed(name, step.message)}</p>
        <div className="confirm-actions">
          <button className="button" onClick={onClose}>
            {MENU_TEXTS.back}
          </button>
          <button className="button" data-autofocus onClick={() => void takeBackAccess(login)}>
            {REMOVE_MEMBER_TEXTS.tryAgain(login)}
          </button>
        </div>
      </SpaceDialog>
    );
  }

  const gitlab = config?.host_kind === "gitlab";
  const membersPage = gitlab && config ? gitlabMembersPage(config.remote) : null;
  const question = REMOVE_MEMBER_TEXTS.question(name, spaceName);
  return (
    <SpaceDialog label={question} onCancel={onClose} busy={busy}>
      <p className="confirm-question">{question}</p>
      {!login && (
        <p className="confirm-team-note">{gitlab ? REMOVE_MEMBER_TEXTS.gitlab : REMOVE_MEMBER_TEXTS.elsewhere}</p>
      )}
      {!login && membersPage && (
        <button className="button link-button" onClick={() => void openAddress(membersPage).catch(() => {})}>
          {REMOVE_MEMBER_TEXTS.gitlabPage}
        </button>
      )}
      {login && facts && (
        <>
          <label className="remove-access">
            <input type="checkbox" checked={takeBack} disabled={busy} onChange={(e) => setTakeBack(e.target.checked)} />
            <span>
              {REMOVE_MEMBER_TEXTS.github(login)}
              {removeAccessWarning(facts)}
            </span>
          </label>
          {!takeBack && <p className="confirm-team-note">{REMOVE_MEMBER_TEXTS.unticked}</p>}
        </>
      )}
      {failure && (
        <p className="failed space-view-note" role="alert">
          {failure}
        </p>
      )}
      <div className="confirm-actions">
        <button className="button" data-autofocus disabled={busy} onClick={onClose}>
          {MENU_TEXTS.cancel}
        </button>
        <button className="button danger" disabled={busy} onClick={() => void remove()}>
          {MEMBER_TEXTS.remove}
        </button>
      </div>
    </SpaceDialog>
  );
}
