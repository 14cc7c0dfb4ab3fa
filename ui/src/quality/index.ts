// Measuring and repairing the knowledge base: the retrieval check with its
// test questions, the link and filing checks, the failed lookups, and the
// calibration of the assistant's confidences.
export {
  readQuestions,
  writeQuestions,
  readHistory,
  addToHistory,
  questionOf,
  QUESTIONS_PATH,
  HISTORY_PATH,
  HISTORY_KEPT,
  type TestQuestion,
  type CheckRun,
  type CheckResult,
} from "./evalFiles";
export { questionFrom, firstSentence, withoutMarkdown, evenlySpaced } from "./questionText";
export { generateTestQuestions, QUESTIONS_PER_MACHINE, NOTE_QUESTIONS } from "./generateTestQuestions";
export { runRetrievalCheck, rankOf, answers, CHECK_LIMIT, type Progress } from "./runRetrievalCheck";
export { checkLinks, applyLinkChanges, linksChangedText, SHOWN_PROPOSALS, type LinkChange, type AppliedLinks } from "./linkCheck";
export { checkFilings, unfileNodes, nodesUnfiledText, type MisfiledNode, type UnfiledNodes } from "./filingCheck";
export { readLookupMisses, clearLookupMisses, KIND_WORDS, MISSES_READ, MISSES_SHOWN, type LookupMiss, type LookupMissList } from "./lookupMisses";
export { loadCalibration, summarizeCalibration, CHART_FROM_CASES, SOLID_FROM_POINTS, type CalibrationSummary } from "./calibration";
