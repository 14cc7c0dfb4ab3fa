// What the spaces and sync views share: relative times, the user's spaces
// with their roles, and the name the user goes by in a space.
export { formatAgo, formatDateTime, formatMemberListAgo } from "../../../foundation/data/conventions/ago";
export { listUserSpaces, PERSONAL_SPACE_NAME, spaceEntryKeys, useSpaceRole, useUserSpaces, type SpaceEntry, type SpaceRole } from "./spaceEntries";
export { refreshDisplayName } from "./displayName";
