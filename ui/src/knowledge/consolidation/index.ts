// Knowledge consolidation: the resumable per-machine run after a reading, and
// the rules that keep two nodes from being merged.
export { consolidateMachine, resumePhase, type ConsolidationRun } from "./consolidateMachine";
export { resumeConsolidationJobs, registerConsolidationResume } from "./resumeConsolidationJobs";
export { mergeVeto, compareContractValues, numbersIn, type MergeVeto, type VetoNode, type ContractComparison } from "./mergeVeto";
export { chooseCanonical, nodeDigest, type NodeDigest, type ConsolidationNode } from "./nodeDigest";
export { MAX_MODEL_CALLS } from "./runContext";
export type { ConsolidationStats, ConsolidationPhase } from "./consolidationJob";
