// The messages the user sends a colleague through their own channels: the
// invitation with its link, and the note after a GitHub invitation. Zelt
// itself sends no email.
import { GITHUB_WEB_HOST } from "../sync/buildSettings";
import type { HandOverMoment } from "./handOverMoment";
import { parseInvitationLink } from "./invitationLink";

function momentSentence(moment: HandOverMoment, carriesTarget: boolean): string {
  const takes = carriesTarget ? (moment.kind === "solved_case" ? " Opening the link takes you to the case." : " Opening the link takes you to it.") : "";
  switch (moment.kind) {
    case "stuck_case":
      return `Could you look at the case "${moment.title}"?${takes}`;
    case "solved_case":
      return `Have a look at how we solved "${moment.title}".${takes}`;
    case "machine":
      return `I am handing ${moment.name} over to you: its manuals, what Zelt knows about it, and its cases.${takes}`;
  }
}

/** The invitation message, its lines joined by line breaks; the moment's last words say where the link lands when it carries a target. */
export function invitationMessage(spaceName: string, link: string, moment: HandOverMoment | null): string {
  let opening = `I have added you to ${spaceName} in Zelt, where we keep what we know about our machines.`;
  if (moment) opening += ` ${momentSentence(moment, parseInvitationLink(link)?.target != null)}`;
  return [opening, "", link, "", "Open that on the computer you want to use it from. If you do not have Zelt yet, the page offers it."].join("\n");
}

/** The note after a GitHub invitation; the repository ("owner/name") adds its address on GitHub's web host. */
export function githubInviteMessage(spaceName: string, repository: string | null): string {
  const text = `I added you to our team space "${spaceName}" in Zelt. Open Zelt, choose "Join a team space" at the top of the sidebar and sign in with GitHub: the invitation is listed there.`;
  return repository ? `${text} If it is not listed, paste this address there: https://${GITHUB_WEB_HOST}/${repository}` : text;
}
