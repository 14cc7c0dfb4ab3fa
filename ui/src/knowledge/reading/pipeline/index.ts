// The document reading pipeline: a file read into knowledge by one resumable
// job, with its live state for the views.
export * from "./types";
export { runExtractionPipelineV2, type ExtractionRun } from "./runExtractionPipelineV2";
export { runFastIngestPipeline, setNotePropagation, type FastIngestRun } from "./runFastIngestPipeline";
export { readDocumentSection, isRetryable, cutBatches, type SectionRead, type SectionResult } from "./readDocumentSection";
export { readImageDocument } from "./readImageDocument";
export { findAnchors, anchorTerms, type Anchor, type AnchorSearch } from "./findAnchors";
export { lazyDeepReadRegion, type RegionRead, type RegionResult } from "./lazyDeepReadRegion";
export { mergePageRanges, readingStateOf, rangeIsRead, countOpenQuestions, isOpenQuestion, questionBudget, type ReadingState } from "./readingState";
export { mergeSkimSections, planDeepReadSections, normalizedTitle, isGapSection } from "./sectionPlan";
export { selfAnswerQuestions, addContractGapQuestions } from "./questionUpkeep";
export { answerMachineScope, dismissMachineScope, correctMachineScope, PICK_ONE, PICK_EXACTLY_ONE } from "./answerMachineScope";
export { MACHINE_SCOPE_QUESTION } from "./machineScopeQuestion";
export { recordStep, type JobStep } from "./jobRecord";
export { stepGroup, JOB_POLL_MS } from "./stepGroups";
export { KNOWN_NODE_TYPES } from "./nodeTypes";
export { setReadingDigestPoster, type ReadingDigest } from "./readingDigest";
export { extractionManager, ALREADY_READING, INTERRUPTED_MESSAGE, type LiveExtraction, type StartRequest, type FastStartRequest } from "./extractionManager";
export { useExtractionVersion, useLiveExtraction, useDocumentBeingRead } from "./extractionHooks";
export { registerReading } from "./registerReading";
export { ensureEmbeddings, scheduleBootEmbeddingCatchup } from "../../../foundation/shell/start/embeddingCatchup";
