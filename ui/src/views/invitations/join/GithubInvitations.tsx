// The GitHub part of the join dialog: a sign-in offer while signed out (none
// in a build without GitHub sign-in), else the account's open invitations,
// each joined directly.
import type { MyInvitation } from "../../../foundation/native";
import { JOIN_TEXTS } from "../invitationTexts";
import type { GithubAccount } from "./useGithubAccount";

export interface GithubInvitationsProps {
  account: GithubAccount;
  accepted: ReadonlySet<number>;
  busy: boolean;
  /** Null: this build offers no GitHub sign-in. */
  onSignIn: (() => void) | null;
  onJoin: (invitation: MyInvitation) => void;
}

function rowText(invitation: MyInvitation, accepted: boolean): string {
  if (accepted) return JOIN_TEXTS.accepted(invitation.repository);
  return invitation.inviter ? JOIN_TEXTS.invitedBy(invitation.inviter, invitation.repository) : invitation.repository;
}

export function GithubInvitations({ account, accepted, busy, onSignIn, onJoin }: GithubInvitationsProps) {
  if (account.phase === "reading") return null;
  if (account.phase === "signed-out") {
    if (!onSignIn) return null;
    return (
      <section className="join-github" aria-label={JOIN_TEXTS.githubSignIn}>
        <p className="muted">{JOIN_TEXTS.githubSignedOut}</p>
        <button className="button small" disabled={busy} onClick={onSignIn}>
          {JOIN_TEXTS.githubSignIn}
        </button>
      </section>
    );
  }
  if (account.invitations.length === 0 && !account.failure) return null;
  const heading = JOIN_TEXTS.invitations + JOIN_TEXTS.invitationsFor(account.login ?? "");
  return (
    <section className="join-github" aria-label={heading}>
      <h4>{heading}</h4>
      {account.failure && (
        <p className="sync-error" role="alert">
          {account.failure}
        </p>
      )}
      <ul className="member-list">
        {account.invitations.map((invitation) => (
          <li key={invitation.id} className="member-row">
            <div className="member-line">
              <span className="join-invitation">{rowText(invitation, accepted.has(invitation.id))}</span>
              <button className="button small" disabled={busy} onClick={() => onJoin(invitation)}>
                {JOIN_TEXTS.join}
              </button>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}
