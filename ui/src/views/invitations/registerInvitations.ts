// Puts the joining and invitation views into the window: the join dialog in
// the space switcher, the owner's invite section in the members view, the
// hand-over in the case tab, the invitation links opened from outside, and
// the hand-over and share dialogs over the frame.
import { addFrameOverlay, frameReactions } from "../../foundation/shell";
import { setCaseHandOverDialog } from "../cases";
import { setJoinDialog, setOwnerTools } from "../spaces";
import { followInvitationLinks } from "./followInvitationLinks";
import { CaseHandOverDialog } from "./handOver/CaseHandOverDialog";
import { HandOffDialogs } from "./handOver/HandOffDialogs";
import { InviteSection } from "./invite/InviteSection";
import { JoinSpaceDialog } from "./join/JoinSpaceDialog";

let registered = false;

export function registerInvitations(): void {
  if (registered) return;
  registered = true;
  setJoinDialog(JoinSpaceDialog);
  setOwnerTools(InviteSection);
  setCaseHandOverDialog(CaseHandOverDialog);
  frameReactions.add(followInvitationLinks);
  addFrameOverlay(HandOffDialogs);
}
