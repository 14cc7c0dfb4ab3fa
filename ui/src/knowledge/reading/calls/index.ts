// The reading pipeline's model calls: skim, synthesis, deep read, index merge
// and the four consolidation judgements, each one forced "emit" call.
export * from "./readingRequest";
export { IngestError, toIngestError } from "./ingestError";
export { readingPromptFor, readingPurpose, skimWindowSystem, deepReadSystem, type ReadingPrompt, type GuideKind } from "./readingPrompt";
export { buildReadingRequest, EMIT_TOOL_NAME, EMIT_TOOL_DESCRIPTION } from "./buildReadingRequest";
export { GUIDE_LEAD, GUIDE_MAX_CHARS } from "./guideText";
export { callReadingModel } from "./callReadingModel";
export * from "./readingCalls";
export * from "./outputSchemas";
export * from "./vocabularies";
