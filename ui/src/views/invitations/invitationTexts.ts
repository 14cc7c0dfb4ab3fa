// What the joining, invitation and sharing views say, in one place, exactly
// as the user reads it.
import type { BlockedReason } from "../../invitations";

export const JOIN_TEXTS = {
  field: "Join a team space",
  placeholder: "an invitation link, or https://gitlab.example.com/service-team/zelt-memory",
  missing:
    "This link is missing the address of the team's project. A mail client may have cut it in half, or it is from an older Zelt. Ask whoever sent it for a new one.",
  lookAlike:
    "The server's name in this address has letters that only look like plain ones, which is how a fake address passes for a real one. Ask whoever sent it for the address as their server is really called.",
  http: "This address starts with http://, which would send your token unprotected. Ask whoever sent it for the https:// address.",
  githubSignedOut: "Invited by GitHub account? Sign in with GitHub to see your invitations.",
  githubSignIn: "Sign in with GitHub",
  invitations: "Invitations",
  invitationsFor: (login: string) => ` for ${login}`,
  invitedBy: (inviter: string, repository: string) => `${inviter} invited you to ${repository}`,
  accepted: (repository: string) => `Accepted: ${repository}`,
  listFailed: (message: string) => `Could not list your invitations: ${message}`,
  tokenQuestion: (host: string, gitlab: boolean, address: string) =>
    `Zelt needs a token for ${host} to reach ${gitlab ? "the team's project" : "the team's repository"} at ${address}. Only go on if you know ${host} is ${gitlab ? "your team's GitLab" : "where your team keeps it"}: a token works like your password there.`,
  ours: (host: string) => `Yes, ${host} is ours`,
  notOurs: "No, it is not",
  declined: "Then make no token for it, and check the address with whoever sent it.",
  tokenLabel: (host: string, gitlab: boolean) => (gitlab ? `Token for ${host}` : "Token for this repository"),
  tokenPlaceholder: (gitlab: boolean) => (gitlab ? "A personal access token" : "Token for this repository"),
  createToken: "Create one on GitLab",
  githubTokenHint:
    "A fine-grained personal access token of your GitHub account, with read and write access to this repository's contents.",
  tokenPageHint: (host: string) =>
    `GitLab's page opens filled in: name Zelt, scopes read_user and write_repository, which is what syncing needs. One token serves every project on ${host}.`,
  sourceInvitationToken: (host: string) =>
    `An invitation. Zelt fetches the team's memory from the address in the link, with your token for ${host}.`,
  sourceInvitation: "An invitation. Zelt fetches the team's memory from the address in the link.",
  sourceAddress: "An invitation link, or the address of the team's private project on GitLab or GitHub, which your account there can reach.",
  reachesAsGithub: (login: string) => ` Zelt reaches it as ${login}.`,
  reachesAsServer: (user: string, host: string) => ` Zelt reaches it as ${user} on ${host}.`,
  join: "Join",
  joining: "Joining",
  cancel: "Cancel",
};

/** The reason no invitation link can be sent, as the invite section and the hand-over say it. */
export const BLOCKED_TEXTS: Record<BlockedReason, (space: string) => string> = {
  nowhere: (space) => `${space} syncs nowhere yet, so there is no link to send: a link carries where the team keeps its memory.`,
  http: (space) =>
    `${space}'s address starts with http://, which would send a token unprotected, so Zelt no longer syncs it and there is no link to send.`,
  folder: (space) => `${space} still points at a shared folder, which Zelt no longer syncs through, so there is no link to send.`,
  other_host: (space) =>
    `${space} is on a host Zelt cannot ask who is in it, so there is no link to send: a team lives where its people are managed.`,
};

export const INVITE_TEXTS = {
  heading: "Invite a colleague",
  copy: "Copy the message",
  gitlabNote:
    "The link carries where this team keeps its memory; that part of it never reaches Zelt. Whoever has access to the project on GitLab is in the space: give it below, then send them this. Zelt asks them to sign in to GitLab once.",
  githubNote:
    "The link carries where this team keeps its memory; that part of it never reaches Zelt. Whoever has access to the repository on GitHub is in the space: give it below, then send them this.",
  connectFirst:
    " Connect it to a private project on GitLab or GitHub in the sync card at the bottom of the window; the people you invite then have something to join.",
  githubHeading: "Also give access to the repository on GitHub",
  githubField: "their GitHub account",
  invite: "Invite",
  githubInvited: (login: string, repository: string) => `GitHub sent ${login} an invitation to ${repository}. Send them this:`,
  githubMember: (login: string, repository: string) => `${login} already has access to ${repository}. Send them this, so they join in Zelt:`,
  gitlabHeading: "Also add them on GitLab",
  gitlabField: "their GitLab username or email",
  add: "Add",
  gitlabHint: "A username is added to the project at once. An email gets GitLab's own invitation, which they accept on GitLab.",
  waitingHeading: "Waiting on GitLab",
  invitedAgo: (ago: string) => `invited ${ago}`,
};

/** What GitLab's answer to an add means, by its status; any other status reads as the last. */
export const GITLAB_ADDED_TEXTS: Record<string, (who: string, project: string) => string> = {
  added: (who, project) => `${who} can reach ${project} on GitLab now.`,
  member: (who, project) => `${who} can already reach ${project} on GitLab.`,
  raised: (who, project) => `${who} was in ${project} without the right to send to it. Zelt made them a Maintainer, which syncing needs.`,
  waiting: (who, project) => `GitLab invited ${who} to ${project} before, and is still waiting for them to accept.`,
  known: (who, project) =>
    `The GitLab account with ${who} is already in ${project}. If they cannot sync, add them here by their GitLab username: Zelt then makes them a Maintainer.`,
};

export const gitlabAddedText = (status: string, who: string, project: string): string =>
  (GITLAB_ADDED_TEXTS[status] ??
    ((w: string, p: string) => `If ${w} has a GitLab account, they are in ${p} now. If not, GitLab emailed them an invitation to accept first.`))(who, project);

export const HAND_OVER_TEXTS = {
  title: {
    machine: (machine: string) => `Hand ${machine} over to a colleague`,
    stuck_case: () => "Ask a colleague to look at this case",
    solved_case: () => "Show a colleague how this was solved",
  },
  reading: "One moment...",
  joinMachine: (space: string) => `They join ${space} and open with this machine's memory: its manuals, what Zelt knows about it, and its cases.`,
  joinCase: (space: string) => `They join ${space} and land on this case.`,
  sendThis: " Send them this; Zelt sends no email itself.",
  githubNote:
    "The link carries where this team keeps its memory. That part of it never reaches Zelt. They will also need access to the repository on GitHub, which the members panel gives.",
  gitlabNote:
    "The link carries where this team keeps its memory, and Zelt asks them to sign in to GitLab once. That part of it never reaches Zelt. They will also need access to the project on GitLab, which the members panel gives.",
  connectFirst:
    " Connect the space to a private project on GitLab or GitHub in the sync card at the bottom of the window, then come back here.",
  onlyOwnersNamed: (space: string, owners: string) => `Only an owner of ${space} can invite someone new: ${owners} can.`,
  onlyOwners: (space: string) => `Only an owner of ${space} can invite someone new.`,
  everyoneHasMachine: (space: string) => `Everyone already in ${space} has this machine.`,
  colleagueSeesCase: (space: string) => `A colleague already in ${space} sees this case in their Cases list.`,
  personalMachine: "This machine is in your personal space, so no colleague can see it yet. Share it with a team, then invite them from there.",
  personalCase: (machine: string) =>
    `This case is in your personal space, so no colleague can see it yet. Share ${machine} with a team, and its cases go with it; then invite them from there.`,
  personalCaseNoMachine:
    "This case is in your personal space and names no machine Zelt knows, so it cannot be shared yet: cases go to a team with their machine. Set its machine in the case header first.",
  shareThisMachine: "Share this machine",
  shareMachine: (machine: string) => `Share ${machine}`,
  done: "Done",
  close: "Close",
  cancel: "Cancel",
  copy: "Copy the message",
  /** The System Index's machine row names the dialog so. */
  tooltip: "Hand this machine over to a colleague. Their invitation opens it, with its manuals, knowledge and cases.",
};

export const SHARE_TEXTS = {
  title: (subject: string) => `Share ${subject} with a team`,
  /** The System Index's machine row names the dialog so. */
  tooltip: "Share this machine with a team. It moves into the team space, with its documents, knowledge and cases.",
  teamSpace: "Team space",
  newSpace: "A new team space",
  newSpaceLabel: "Name of the new team space",
  newSpacePlaceholder: "e.g. Service team Graz",
  counting: "Counting what moves...",
  cannotYet: (machine: string) => `${machine} cannot be shared yet.`,
  share: "Share",
  sharing: "Sharing...",
  chooseSpace: "Choose a team space.",
  close: "Close",
  cancel: "Cancel",
  open: (space: string) => `Open ${space}`,
};
