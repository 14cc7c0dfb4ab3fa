// What the assistant finds for a case: the ranked material search, the case
// searches, the document and index reads, and the bound case's scope.
export { searchMaterials, pageSize, MATERIALS_PAGE, type MaterialSearch, type MaterialSearchOptions } from "./materials/searchMaterials";
export { searchKnowledgeForMaterials, type MaterialNode } from "./materials/knowledgeForMaterials";
export type { MaterialResult } from "./materials/materialSources";
export { mergeRanked } from "./materials/mergeRanked";
export { encodeCursor, cursorOffset } from "./materials/cursor";
export { TIERS, TIER_LABEL, nodeTier, tierOf, type Tier } from "./materials/tiers";
export { indexWorkspaceNotes } from "../../foundation/workspace/indexWorkspaceNotes";
export { boundCaseScope, scopeWords, type BoundCaseScope } from "./caseScope";
