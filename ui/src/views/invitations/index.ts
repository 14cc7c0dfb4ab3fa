// Joining a team space, inviting colleagues, and handing a machine or a case
// over: the views, and the openers other views call.
export { registerInvitations } from "./registerInvitations";
export { openHandOver, openShareMachine } from "./handOver/HandOffDialogs";
export { HandOverDialog } from "./handOver/HandOverDialog";
export { ShareMachineDialog, type SharedMachine } from "./share/ShareMachineDialog";
export { JoinSpaceDialog } from "./join/JoinSpaceDialog";
export { InviteSection } from "./invite/InviteSection";
export { HAND_OVER_TEXTS, SHARE_TEXTS } from "./invitationTexts";
