// The case views: the Troubleshoot list, the case tab, and the ways other
// features start, open and delete cases or fill the views' open places.
export { registerCases } from "./registerCases";
export { startInvestigation, deleteCase, openCase } from "./caseActions";
export { CaseList } from "./list/CaseList";
export { CaseView } from "./tab/CaseView";
export { setCaseHandOverDialog, type CaseHandOver, type CaseHandOverDialogProps } from "./caseSlots";
