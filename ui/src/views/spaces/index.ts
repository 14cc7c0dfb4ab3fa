// The space side of the window: switching, team spaces and their members,
// leaving, recently deleted records, team news, and the reactions to
// membership changes and to a landing after a join.
export { registerSpaces } from "./registerSpaces";
export { normalizeSpaceName, SPACE_NAME_MAX } from "./names/normalizeSpaceName";
export { createTeamSpace, renameTeamSpace, type SpaceWrite } from "./names/teamSpaces";
export { switchSpace, type SwitchResult } from "./switching/switchSpace";
export { restoreLastSpace } from "./switching/restoreLastSpace";
export { leaveSpace, removeSpaceData, type LeaveOutcome } from "./leave/leaveSpace";
export { forgetSpaceLocally } from "./leave/forgetSpace";
export { listSpaceMembers, hostListState, type MemberEntry, type HostListState } from "./members/memberEntries";
export { setMemberRole, removeMember } from "./members/memberChanges";
export { SpaceSwitcher } from "./switcher/SpaceSwitcher";
export { useSwitcherStore, type SwitcherView } from "./switcher/switcherStore";
export { SpaceMembersView } from "./members/SpaceMembersView";
export { RecentlyDeletedView } from "./deleted/RecentlyDeletedView";
export { SinceYouLookedStrip } from "./news/SinceYouLookedStrip";
export { MembershipNotices } from "./notices/MembershipNotices";
export { SpaceLanding } from "./landing/SpaceLanding";
export { setJoinDialog, setOwnerTools, type JoinDialogProps, type OwnerToolsProps } from "./spaceSlots";
