// The machine anatomy tree: its classes, the checked operations that change
// it, the filing of nodes into its slots, and the coverage it shows.
export * from "./spineOps";
export { ANATOMY_CLASSES, DEFAULT_MACHINE_CLASS, classifyMachineClass, anatomyClass, classSelection, type AnatomyClass, type AnatomyDomain } from "./anatomyClasses";
export { validateSpineOps, type SpineValidation, type SpineOpResult } from "./validateSpineOps";
export { applySpineOps, type SpineChange, type SpineChangeResult } from "./applySpineOps";
export { bootstrapSpine, type SpineBootstrap, type BootstrapDomain } from "./bootstrapSpine";
export { listSpine, spineExists } from "./spineSlots";
export { slotDomainClass, nodeFitsSlot, type SlotClass, type Fit } from "./filingRules";
export { classifyNodeToSlot, type FilableNode } from "./classifyNodeToSlot";
export { attachUnfiledNodes, type AttachResult } from "./attachUnfiledNodes";
export { setNodeSlot, type NodePlacement } from "./setNodeSlot";
export { assignNodesToSlots, type SlotAssignment } from "./assignNodesToSlots";
export { recomputeCoverage } from "./recomputeCoverage";
export { fileNodesByModel, type ModelFiling, type ModelFilingResult } from "./fileNodesByModel";
export { getSlotPaths, slotPath } from "./slotPaths";
export { buildCoverageMap } from "./coverageMap";
export { invalidateCoverageCache } from "./coverageCache";
export { suggestNextDocuments, type DocumentSuggestion } from "./suggestNextDocuments";
export { setSlotVerified, type SlotVerification } from "./setSlotVerified";
