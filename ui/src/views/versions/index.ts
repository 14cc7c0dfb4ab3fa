// The versions dialog and the button that opens it, for every view that
// shows a record or a workspace file.
export { VersionsButton, type VersionsButtonProps } from "./VersionsButton";
export { VersionsDialog, type VersionsDialogProps } from "./VersionsDialog";
export { VERSIONS_TEXTS, versionSize } from "./versionsTexts";
