// Cases: the troubleshooting record (header, findings, hypotheses, steps,
// mechanism map, custom sections, conclusion and calibration), its operations,
// the case block of the prompt, the service report and the case tools.
export * from "./model/caseTypes";
export { readHeader, describeHeader, mergeHeaderFields, HEADER_LABELS, HEADER_ALIASES, RESOLUTION_CLASSES, isFixHeld } from "./model/header";
export { parseCustomSections, isMapped, readFindings, readHypotheses } from "./model/readMembers";
export { caseState, type CaseState } from "./model/caseState";
export { staleDays, STALE_AFTER_DAYS } from "./model/staleness";
export { checkWorkflowFields, type FieldCheck } from "./model/workflowFields";
export {
  appendHypothesisClassHistory,
  trimHistory,
  rankingsOf,
  pastHypothesesOf,
  pastHypothesisKeysOf,
  claimKey,
  HISTORY_LIMIT,
} from "./model/classHistory";
export { assignHypothesisIds, stampHypothesis } from "./model/hypothesisIds";
export {
  causeNamedByUser,
  calibrationPoints,
  calibrationBins,
  fixFollowUpDue,
  wholeDaysBetween,
  concludingFields,
  type CalibrationPoint,
  type CalibrationBin,
} from "./model/calibration";

export {
  createInvestigation,
  getInvestigation,
  listInvestigations,
  listCaseSummaries,
  touchInvestigation,
  deleteInvestigation,
  updateInvestigationTitle,
  linkSessionToInvestigation,
  CASE_GONE,
} from "./records/caseRows";
export { setFindings, appendFinding, editFinding, FINDING_CHANGED } from "./records/findings";
export { type ShownEntry } from "./records/shownEntry";
export { setStepDone, deleteStep, STEP_CHANGED, type ShownStep } from "./records/steps";
export { setHypotheses, setSteps } from "./records/hypotheses";
export { setMechanismMap, getMechanismMap, isMechanismMapped, markMechanismMapStale } from "./records/mechanismMap";
export { appendSectionEntry, setSectionEntries, editSectionEntry, ENTRY_CHANGED } from "./records/sections";
export { patchHeader, setHeader, recordFixHeld, type HeaderPatch } from "./records/header";
export { setConclusion, setInvestigationOutcome, reopenInvestigation } from "./records/conclusion";
export { resolveMachineKey, onlyMachineKey, type ResolvedMachine } from "./records/machineKey";

export { buildEngineBlock, buildServiceReport, caseBlockInput } from "./prompt/engineBlock";
export { serviceReport } from "./prompt/serviceReport";
export { caseNotReady, caseForReview, caseMaterial, draftForReview, runCritique, CRITIQUE_INSTRUCTION } from "./prompt/critique";
export { percent, capitalized } from "./prompt/caseText";

export { resolveGateCase, markCaseActivated, GATE_CASE_WINDOW_MS } from "./binding/gateCase";
export { openCaseTab, caseTabId, caseTabTitle, caseChanged } from "./binding/caseTab";
export { setTroubleshootingHooks, type TroubleshootingHooks } from "./binding/troubleshootingHooks";
export { registerCaseTools, installCaseTools, CASE_TOOL_NAMES } from "./tools/registerCaseTools";
