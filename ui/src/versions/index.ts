// Earlier versions of records and workspace files, and the line diff that
// compares one with the current text.
export {
  listVersions,
  versionContent,
  restoreVersion,
  snapshotRecord,
  snapshotBeforeUserEdit,
  USER_EDIT_VERSION_MS,
  describeVersion,
  type VersionTarget,
  type VersionEntry,
  type VersionChoice,
} from "./versionOperations";
export { diffLines, diffChanges, textLines, MAX_DIFF_LINES, type DiffLine, type DiffMark } from "./diffLines";
