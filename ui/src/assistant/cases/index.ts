// Cases: the troubleshooting record (header, findings, hypotheses, steps,
// mechanism map, custom sections, conclusion and calibration), its operations,
// the case block of the prompt, the service report and the case tools.
export * from "./model/caseTypes";
export { readHeader, describeHeader, mergeHeaderFields, HEADER_LABELS, HEADER_ALIASES, RESOLUTION_CLASSES, isFixHeld } from "./model/header";
export { parseCustomSections, isMapped, readFindings, readHypotheses } from "./model/readMembers";
export { caseState, type CaseState } from "./model/caseState";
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
  concludingFields,
  type CalibrationPoint,
  type CalibrationBin,
} from "./model/calibration";

export {
  createInvestigation,
  getInvestigation,
  listInvestigations,
  deleteInvestigation,
  updateInvestigationTitle,
  linkSessionToInvestigation,
  CASE_GONE,
} from "./records/caseRows";
export { setFindings, appendFinding, editFinding, FINDING_CHANGED } from "./records/findings";
export { setHypotheses, setSteps } from "./records/hypotheses";
export { setMechanismMap, getMechanismMap, isMechanismMapped, markMechanismMapStale } from "./records/mechanismMap";
export { appendSectionEntry, setSectionEntries } from "./records/sections";
export { patchHeader, setHeader, recordFixHeld, type HeaderPatch } from "./records/header";
export { setConclusion, setInvestigationOutcome, reopenInvestigation } from "./records/conclusion";
export { resolveMachineKey, onlyMachineKey, type ResolvedMachine } from "./records/machineKey";

export { buildEngineBlock, buildServiceReport, caseBlockInput } from "./prompt/engineBlock";
export { serviceReport } from "./prompt/serviceReport";
export { caseNotReady, caseForReview, draftForReview, runCritique, CRITIQUE_INSTRUCTION } from "./prompt/critique";

export { resolveGateCase, markCaseActivated, GATE_CASE_WINDOW_MS } from "./binding/gateCase";
export { setTroubleshootingHooks, type TroubleshootingHooks } from "./binding/troubleshootingHooks";
export { registerCaseTools, installCaseTools, CASE_TOOL_NAMES } from "./tools/registerCaseTools";
