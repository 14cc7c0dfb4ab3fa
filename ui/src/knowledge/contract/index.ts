// The information contract: the fields and links each node type should carry,
// how complete a machine's knowledge is, and enrichments of existing nodes.
export * from "./informationContract";
export { contractMetadata } from "./contractMetadata";
export {
  contractCompleteness,
  contractGaps,
  contractSummary,
  completenessText,
  hasValue,
  CONTRACT_TYPES,
  type NodeLink,
  type ContractGap,
  type Completeness,
  type ContractNode,
  type GapQuestion,
  type ContractSummary,
} from "./completeness";
export { contractGuide } from "./contractGuide";
export { machineContractNodes } from "./machineContractNodes";
export { writeEvidenceNote, type EvidenceNote } from "./evidenceNote";
export { applyEnrichments, type Enrichment, type EnrichmentBatch, type EnrichmentResult } from "./applyEnrichments";
