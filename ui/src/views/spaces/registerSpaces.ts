// Puts the space views into the frame: the switcher at the top of the
// sidebar, the team news on the start page, the membership and landing
// reactions while the frame is shown, the question about a leave made on
// another computer over the frame, and the return to the last team space in
// the local start.
import { addFrameOverlay, frameReactions, lastSpaceRestorers, setSpaceSwitcher, setStartPageNews } from "../../foundation/shell";
import { SpaceLanding } from "./landing/SpaceLanding";
import { LeaveElsewhereQuestion } from "./leave/LeaveElsewhereQuestion";
import { SinceYouLookedStrip } from "./news/SinceYouLookedStrip";
import { MembershipNotices } from "./notices/MembershipNotices";
import { SpaceSwitcher } from "./switcher/SpaceSwitcher";
import { restoreLastSpace } from "./switching/restoreLastSpace";

let registered = false;

export function registerSpaces(): void {
  if (registered) return;
  registered = true;
  setSpaceSwitcher(SpaceSwitcher);
  setStartPageNews(SinceYouLookedStrip);
  frameReactions.add(MembershipNotices);
  frameReactions.add(SpaceLanding);
  lastSpaceRestorers.add(restoreLastSpace);
  addFrameOverlay(LeaveElsewhereQuestion);
}
