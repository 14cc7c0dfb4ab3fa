// "Invite a colleague", for owners inside "Members of {space}": the
// invitation link and the message that carries it when the space's
// repository can carry invitations, else why not and what to do; then the
// form that gives a colleague access on GitHub or GitLab.
import type { OwnerToolsProps } from "../../spaces";
import { useGitConfig } from "../../spaces/spaceQueries";
import { inviteReach, invitationLink, invitationMessage } from "../../../invitations";
import { CopyButton } from "../../sync/parts";
import { BLOCKED_TEXTS, INVITE_TEXTS } from "../invitationTexts";
import { GithubInvite } from "./GithubInvite";
import { GitlabInvite } from "./GitlabInvite";
import "../invitations.css";

export function InviteSection({ spaceId, spaceName, config }: OwnerToolsProps) {
  const read = useGitConfig(spaceId);
  if (read.isPending) return null;
  const { reach, blocked } = inviteReach(config);
  const gitlab = reach === "gitlab";
  const link = reach === "github" || gitlab ? invitationLink(config?.remote ?? "", null, gitlab) : null;

  if (!link) {
    return (
      <section className="members-section invite-section" aria-label={INVITE_TEXTS.heading}>
        <h4>{INVITE_TEXTS.heading}</h4>
        <p className="invite-text">{BLOCKED_TEXTS[blocked ?? "nowhere"](spaceName) + INVITE_TEXTS.connectFirst}</p>
      </section>
    );
  }
  return (
    <section className="members-section invite-section" aria-label={INVITE_TEXTS.heading}>
      <h4>{INVITE_TEXTS.heading}</h4>
      <div className="invite-link">
        <code>{link}</code>
        <CopyButton className="button small" text={invitationMessage(spaceName, link, null)} label={INVITE_TEXTS.copy} />
      </div>
      <p className="invite-text muted">{gitlab ? INVITE_TEXTS.gitlabNote : INVITE_TEXTS.githubNote}</p>
      {gitlab ? <GitlabInvite spaceId={spaceId} remote={config?.remote ?? ""} /> : <GithubInvite spaceId={spaceId} spaceName={spaceName} />}
    </section>
  );
}
