// What the space views say, in one place, exactly as the user reads it.
import type { SpaceRole } from "./shared";

export const SIGN_IN_FIRST = "Sign in first.";

export const NAME_TEXTS = {
  empty: "Give the team space a name.",
  personal: '"Personal" is your own space. Give the team space another name.',
  taken: (name: string) => `You already have a team space called "${name}".`,
  notYours: "This team space is not one of yours.",
  notOwner: "Only an owner of the team space can rename it.",
};

export const SWITCH_TEXTS = {
  unavailable: "This space is not available to you.",
  finishingStep: "Zelt is finishing a step of its answer. Try again in a moment.",
  changedFirst: "Something else changed the space first.",
  stillAnswering: (name: string) => `Zelt is still answering. Switching to ${name} stops the answer.`,
  stopAndSwitch: "Stop and switch",
};

export const ROLE_LABELS: Record<SpaceRole, string> = { owner: "Owner", member: "Member", reader: "Reader" };

export const MENU_TEXTS = {
  button: (name: string) => `Space: ${name}. Change space`,
  menu: "Spaces",
  newTeamSpace: "New team space",
  join: "Join a team space",
  members: (name: string) => `Members of ${name}`,
  deleted: (name: string) => `Recently deleted in ${name}`,
  rename: (name: string) => `Rename ${name}`,
  formerHeading: "No longer yours",
  removeData: "Remove its data",
  back: "Back",
  cancel: "Cancel",
};

export const FORM_TEXTS = {
  createLabel: "New team space",
  createPlaceholder: "e.g. Service team Graz",
  createHint:
    "A shared memory for the people who work on the same machines. To share it, connect it to a repository in the sync card at the bottom of the window.",
  create: "Create",
  renameLabel: "Rename the team space",
  rename: "Rename",
};

export const REMOVE_DATA_TEXTS = {
  unconfirmed: (name: string) =>
    `Your leave of ${name} was sent, but its repository has not confirmed it for days. Remove its data from this computer anyway? The team may list you as a member until it hears of your leave.`,
  left: (name: string) => `You left ${name}. Remove its data from this computer?`,
  removed: (name: string) => `You are no longer in ${name}. Remove its data from this computer?`,
  what: "Its knowledge, cases, manuals and workspace files here go. Your own chats in it stay with you, in Personal. The team keeps everything.",
  confirm: "Remove the data",
  busy: "Removing",
  done: (name: string) => `${name}'s data is off this computer.`,
};

export const MEMBER_TEXTS = {
  aMember: "A member",
  you: " (you)",
  id: (id: string) => `id ${id}`,
  idTitle: "The member's id: two members may share a name, never an id.",
  leave: "Leave",
  leaveLabel: "Leave this team space",
  reading: "Reading the members...",
  hostManaged: (host: string) =>
    `Members are managed on ${host}: whoever has access to the project there is in this space, with the role the host gives them.`,
  refreshed: (ago: string) => `List refreshed ${ago}.`,
  staleList: " The host did not let Zelt read the list last time; this is the last list it gave.",
  notReadYet: "The host has not let Zelt read the list yet; these are the names from the last sync.",
  someHost: "the team's git host",
  makeMember: "Make member",
  makeOwner: "Make owner",
  remove: "Remove",
  notOwner: "Only an owner of the team space can change its members.",
  notMember: "This person is not a member of the team space.",
  notYourself: "You cannot remove yourself.",
  lastOwner: "A team space keeps at least one owner.",
  ownerTools: "An owner of the space can invite people and change its members.",
  invitedHeading: "Invited on GitHub, not joined yet",
  cancelInvitation: "Cancel",
};

export const REMOVE_MEMBER_TEXTS = {
  question: (name: string | null, space: string) =>
    `Remove ${name ?? "this member"} from ${space}? What they added stays, marked as a former member's, and their computer stops syncing the space.`,
  gitlab:
    "Take back their access on GitLab too, on the project's members page: Zelt's roles do not lock anyone out of it.",
  gitlabPage: "Open the project's members page on GitLab",
  elsewhere:
    "Take back their access to the team's repository where it is hosted too: Zelt's roles do not lock anyone out of it.",
  github: (login: string) => `Also take back access to the team's repository on GitHub for the account ${login}.`,
  notAccepted: " That account has not accepted its invitation yet, so it cannot be theirs.",
  namedByOther: " Another member names the same account: check it is theirs, since a member writes their own file.",
  notInvitedHere: " This computer did not invite that account: check it is theirs, since a member writes their own file.",
  unticked: "Unticked, they keep their access to the repository on GitHub.",
  accessFailed: (name: string | null, message: string) =>
    `${name ?? "They"} left the space, but GitHub did not take back their access: ${message}`,
  tryAgain: (login: string) => `Try again to take back ${login}'s access on GitHub`,
};

export const LEAVE_TEXTS = {
  onlyMemberOwner: (space: string) => `You are the only member of ${space}. Invite someone and make them an owner first, then leave.`,
  lastOne: (space: string) => `You are the last one in ${space}, so there is no team to leave. Its data stays on this computer.`,
  onlyOwner: (space: string) => `You are the only owner of ${space}. Make someone else an owner first, then leave.`,
  hostKept: (space: string, host: string) =>
    `Leave ${space} on this computer? Zelt sends what this computer has not sent yet, then takes the team's knowledge, cases, manuals and workspace files off it. Your own chats in ${space} stay with you, in Personal. You stay in the project on ${host} until an administrator removes you there; joining again brings the space back.`,
  repository: (space: string) =>
    `Leave ${space}? Zelt sends what this computer has not sent yet, then takes the team's knowledge, cases, manuals and workspace files off this computer. Your own chats in ${space} stay with you, in Personal. The team keeps everything; an owner can invite you again.`,
  confirm: (space: string) => `Leave ${space}`,
  busy: "Leaving",
  stillAnswering: "Zelt is still answering in this space. Stop the answer, then leave.",
  left: (space: string) => `You left ${space}.`,
};

export const LEAVE_ELSEWHERE_TEXTS = {
  title: (space: string) => `You left ${space} on another computer`,
  said: (space: string, ago: string) =>
    `The team's repository says you left ${space} on another computer${ago ? ` (${ago})` : ""}. This computer still has you in it and keeps syncing it.`,
  question: (space: string) =>
    `Leave ${space} here too? Zelt sends what this computer has not sent yet, then takes the team's knowledge, cases, manuals and workspace files off it. Your own chats in ${space} stay with you, in Personal.`,
  once: (space: string) => `Zelt asks this once. You can still leave later, from Members of ${space} in the space switcher.`,
  keep: "Keep it on this computer",
  leave: "Leave here too",
  close: "Close",
  someSpace: "the team space",
};

export const DELETED_TEXTS = {
  title: (name: string) => `Recently deleted in ${name}`,
  looking: "Looking...",
  failed: (message: string) => `The list could not be read: ${message}`,
  empty: "Nothing deleted in the last 60 days.",
  kinds: { case: "Case", manual: "Manual", knowledge: "Note" } as Record<string, string>,
  here: "on this computer",
  on: (computer: string) => `on ${computer}`,
  anotherComputer: "another computer",
  deleted: (where: string, ago: string) => `deleted ${where}, ${ago}`,
  restore: "Restore",
  restoring: "Restoring",
  back: (title: string) => `${title} is back.`,
  backForTeam: (title: string, space: string) => `${title} is back, for everyone in ${space}.`,
  leftOut: (n: number) => ` ${n} of its links could not come back: what they joined is gone.`,
  firstTeam: (space: string) =>
    `From now on every computer in ${space} needs this version of Zelt: an older one would delete what you brought back.`,
  firstPersonal:
    "From now on your other laptops need this version of Zelt to sync: an older one would delete what you brought back.",
  footer: "A case comes back with its sub-cases and links, a manual with its knowledge.",
  footerTeam: "For everyone in the team.",
  footerPersonal: "On all your laptops.",
};

export const NEWS_TEXTS = {
  heading: "Since you last looked",
  markRead: "Mark as read",
  more: (n: number) => `and ${n} more`,
  aMember: "a member",
  aFormerMember: "a former member",
};

export const NOTICE_TEXTS = {
  leaveBack: (space: string) => `Your leave of ${space} did not reach the team, so you are still in it.`,
  someTeamSpace: "the team space",
  noLongerFormer: (space: string) => `You are no longer in ${space}. The space switcher can take its data off this computer.`,
  noLonger: (space: string) => `You are no longer in ${space}.`,
  thatTeamSpace: "that team space",
};

export const LANDING_TEXTS = {
  caseWaiting:
    "The case you were asked to look at is not on this computer yet. Zelt is fetching the team's latest and will open it when it arrives.",
  machineWaiting:
    "The machine handed over to you is not on this computer yet. Zelt is fetching the team's latest and will open it when it arrives.",
  caseGaveUp:
    "The case has not arrived yet: whoever invited you may not have synced since making it. It will be in Cases once they have.",
  machineGaveUp:
    "The machine has not arrived yet: whoever invited you may not have synced since sharing it. It will be in the System Index once they have.",
};

/** Singular or plural by the count: "1 finding", "2 findings". */
export { counted } from "../../foundation/data/conventions/counts";
