// The owner adds a GitLab username or e-mail to the team's project. Adding
// people needs a token with the api scope: without one the GitLab connection
// asks for it, and the same add is tried again once it is stored. Pending
// e-mail invitations are listed under it.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";

import { errorText, gitSyncGitlabInvite, needsApiScope, type GitlabInviteAnswer } from "../../../foundation/native";
import { formatAgo } from "../../spaces/shared";
import { spaceKeys, useGitlabInvitations } from "../../spaces/spaceQueries";
import { GitlabConnect } from "../../sync/connect/GitlabConnect";
import { ErrorLine } from "../../sync/parts";
import { gitlabAddedText, INVITE_TEXTS, JOIN_TEXTS } from "../invitationTexts";
import { InviteField } from "./InviteField";

function WaitingOnGitlab({ spaceId }: { spaceId: string }) {
  const waiting = useGitlabInvitations(spaceId, true).data ?? [];
  if (waiting.length === 0) return null;
  return (
    <div className="invite-waiting">
      <h4>{INVITE_TEXTS.waitingHeading}</h4>
      <ul className="member-list">
        {waiting.map((w) => (
          <li key={w.email} className="member-row">
            <div className="member-line">
              <span className="member-name">{w.email}</span>
              <span className="muted invite-when">{INVITE_TEXTS.invitedAgo(formatAgo(w.created_at))}</span>
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function GitlabInvite({ spaceId, remote }: { spaceId: string; remote: string }) {
  const queries = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [answer, setAnswer] = useState<GitlabInviteAnswer | null>(null);
  /** The add that waits for a token with the api scope. */
  const [waitingForToken, setWaitingForToken] = useState<string | null>(null);

  const add = async (who: string) => {
    setBusy(true);
    setFailure(null);
    setAnswer(null);
    try {
      setAnswer(await gitSyncGitlabInvite(spaceId, who));
      void queries.invalidateQueries({ queryKey: spaceKeys.gitlabInvitations(spaceId) });
      return true;
    } catch (e) {
      if (needsApiScope(e)) setWaitingForToken(who);
      else setFailure(errorText(e));
      return false;
    } finally {
      setBusy(false);
    }
  };

  if (waitingForToken !== null) {
    const retry = waitingForToken;
    return (
      <div className="invite-part">
        <h4>{INVITE_TEXTS.gitlabHeading}</h4>
        <GitlabConnect
          mode="manage"
          space={spaceId}
          remote={remote}
          onDone={() => {
            setWaitingForToken(null);
            void add(retry);
          }}
        />
        <div className="invite-actions">
          <button className="link-button" onClick={() => setWaitingForToken(null)}>
            {JOIN_TEXTS.cancel}
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className="invite-part">
      <h4>{INVITE_TEXTS.gitlabHeading}</h4>
      <InviteField label={INVITE_TEXTS.gitlabField} submit={INVITE_TEXTS.add} busy={busy} onSubmit={add} />
      <p className="invite-hint muted">{INVITE_TEXTS.gitlabHint}</p>
      <ErrorLine text={failure} />
      {answer && (
        <p className="invite-answer" role="status">
          {gitlabAddedText(answer.status, answer.who, answer.project)}
        </p>
      )}
      <WaitingOnGitlab spaceId={spaceId} />
    </div>
  );
}
