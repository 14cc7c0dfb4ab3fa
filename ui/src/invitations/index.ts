// The rules of invitations outside the views: the link and its parsing, the
// messages, whether a space's repository can carry invitations, the GitHub
// repository match, and the version that understands shared machines.
export { DEEP_LINK_PREFIX, JOIN_PAGE, setJoinPageForTests } from "./joinPage";
export { ADDRESS_MAX_CHARS, invitationLink, parseInvitationLink, readJoinText, type Invitation, type InvitationTarget, type JoinText } from "./invitationLink";
export { momentIsCase, type HandOverMoment } from "./handOverMoment";
export { githubInviteMessage, invitationMessage } from "./messages";
export { inviteReach, type BlockedReason, type InviteReach, type Reach } from "./reachability";
export { sameRepository } from "./sameRepository";
export { compareVersions, isOlderThan, SHARED_MACHINES_VERSION } from "./versions";
export { joinNames } from "./names";
