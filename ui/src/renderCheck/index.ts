// The render check, loaded on demand by the assistant's tool (a chunk of its own).
export { checkFileName } from "./checkFileName";
export { collector } from "./collector";
export { contrastMinimum, contrastRatio } from "./contrastRatio";
export { describeReport } from "./describeReport";
export { insertAfterDoctype } from "./insertAfterDoctype";
export { CHECK_PAGE_POLICY } from "./policy";
export { readReport, emptyReport, type CheckReport } from "./report";
export { checkPageText, renderCheck } from "./renderCheck";
