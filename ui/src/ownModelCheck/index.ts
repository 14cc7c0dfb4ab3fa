// The connection check of the user's own model server, for the settings view.
export * from "./types";
export { checkOwnModel, isOllama, SHORT_PROBE_LIMIT_MS, LONG_PROBE_LIMIT_MS, WINDOW_THRESHOLD, READ_THRESHOLD } from "./checkOwnModel";
export { checkSampleRead, SAMPLE_READ_LIMIT_MS } from "./sampleRead";
export { stopOwnModelCheck } from "./checkState";
export { describeOwnModelCheck } from "./describeOwnModelCheck";
export { ownModelSettingsFromCheck, lastCheckFromResult, type CheckedSettings } from "./settingsFromCheck";
export { newCheckCode, setCheckCodeRandomForTests } from "./checkCodes";
