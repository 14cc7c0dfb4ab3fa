// The owner gives a GitHub account access to the team's repository: GitHub
// sends its invitation, the login joins this computer's invited list, and the
// note to send them follows.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";

import { errorText, gitSyncGithubInvite, type GithubInviteAnswer } from "../../../foundation/native";
import { githubInviteMessage } from "../../../invitations";
import { rememberInvited } from "../../spaces/members/removeAccess";
import { spaceKeys } from "../../spaces/spaceQueries";
import { CopyButton, ErrorLine } from "../../sync/parts";
import { INVITE_TEXTS } from "../invitationTexts";
import { InviteField } from "./InviteField";

export function GithubInvite({ spaceId, spaceName }: { spaceId: string; spaceName: string }) {
  const queries = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [answer, setAnswer] = useState<GithubInviteAnswer | null>(null);

  const invite = async (login: string) => {
    setBusy(true);
    setFailure(null);
    try {
      const sent = await gitSyncGithubInvite(spaceId, login);
      rememberInvited(spaceId, sent.login || login);
      setAnswer(sent);
      void queries.invalidateQueries({ queryKey: spaceKeys.invitations(spaceId) });
      return true;
    } catch (e) {
      setAnswer(null);
      setFailure(errorText(e));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const message = answer ? githubInviteMessage(spaceName, answer.repository || null) : "";
  return (
    <div className="invite-part">
      <h4>{INVITE_TEXTS.githubHeading}</h4>
      <InviteField label={INVITE_TEXTS.githubField} submit={INVITE_TEXTS.invite} busy={busy} onSubmit={invite} />
      <ErrorLine text={failure} />
      {answer && (
        <div className="invite-answer" role="status">
          <p>
            {answer.status === "member"
              ? INVITE_TEXTS.githubMember(answer.login, answer.repository)
              : INVITE_TEXTS.githubInvited(answer.login, answer.repository)}
          </p>
          <pre className="handoff-message">{message}</pre>
          <div className="invite-actions">
            <CopyButton text={message} label={INVITE_TEXTS.copy} />
          </div>
        </div>
      )}
    </div>
  );
}
