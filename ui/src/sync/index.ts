// The sync's rules and texts outside the views: addresses, descriptions of
// runs and repositories, bundle summaries, the build's sign-in settings, the
// upkeep after incoming records, and the functions the writing tools use.
export * from "./addresses";
export * from "./buildSettings";
export * from "./describe";
export * from "./summaries";
export * from "./tableLabels";
export { DEFAULT_GIT_CONFIG } from "./gitConfig";
export { formatCount, countOf } from "./numbers";
export { afterIncoming } from "./afterIncoming";
export { getGitStatus, runSync, getChanges, describeCycle, formatWhen } from "./syncFunctions";
export { modePast, describeChanges, changeCount } from "./changeTexts";
