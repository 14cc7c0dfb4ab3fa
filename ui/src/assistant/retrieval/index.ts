// The retrieval gate inside a case and the case's record of what it let run.
export { GATED_TOOLS, GATED_SEARCHES, isGatedSearch, type GatedTool } from "./gatedTools";
export { MAX_GATE_LOG, appendGateLog, parseGateLog, readGateLog, type GateLogEntry, type GateLogKind } from "./gateLog";
export { mechanismGate } from "./mechanismGate";
export { retrievalGate, type GateAnswer } from "./retrievalGate";
export { markPreCaseRetrieval, takePreCaseRetrievalMark } from "./preCaseMark";
export { registerRetrievalTools, installRetrievalTools, RETRIEVAL_TOOL_NAMES } from "./registerRetrievalTools";
