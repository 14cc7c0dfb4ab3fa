// Whether the user may leave a team space from the members view, and what the
// confirmation says. A host-kept list is the host's to settle, so only a list
// the space keeps itself can block a leave.
import { LEAVE_TEXTS } from "../spaceTexts";
import type { MemberEntry } from "./memberEntries";

export type LeavePrompt = { blocked: true; text: string } | { blocked: false; text: string };

export function leavePrompt(members: readonly MemberEntry[], space: string, hostKept: boolean, host: string): LeavePrompt {
  if (hostKept) return { blocked: false, text: LEAVE_TEXTS.hostKept(space, host) };
  const me = members.find((m) => m.me);
  if (members.length <= 1) {
    return { blocked: true, text: me?.role === "owner" ? LEAVE_TEXTS.onlyMemberOwner(space) : LEAVE_TEXTS.lastOne(space) };
  }
  if (me?.role === "owner" && members.filter((m) => m.role === "owner").length === 1) {
    return { blocked: true, text: LEAVE_TEXTS.onlyOwner(space) };
  }
  return { blocked: false, text: LEAVE_TEXTS.repository(space) };
}
