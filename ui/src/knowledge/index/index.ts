// Each machine's System Index: a root overview within its budget and area
// sub-indexes, merged by the model from every read document and taught fact,
// with queued additions when a merge fails and a reading-coverage block made
// from the reading record.
export { ROOT_BUDGET_CHARS, AREA_HARD_CAP_CHARS, PENDING_ADDITIONS_CAP_CHARS, ROOT_KEY, areaKey } from "./budgets";
export { areaSlug, machineWords, machineKeyWords } from "./areaSlug";
export { splitMdSections, joinMdSections, isSubIndexHeading, type MdSection } from "./sections";
export { planRootOverflow, trimToAreaCap, type RootOverflow } from "./overflow";
export { ensureReferenceLine, repairReferences, nearestArea, type RepairResult, type RepairOptions } from "./references";
export { overlapTokens, rankAreasByOverlap, type RankableArea, type RankedArea } from "./overlap";
export { relevantIndexAreas, RELEVANT_AREA_CHARS, type RelevantArea } from "./relevantAreas";
export { appendPendingAdditions } from "./pending";
export { buildAdditionsMd, type DocumentAdditions, type DocumentIdentity, type AdditionSection, type EntityStub } from "./additions";
export { machineNameFromIdentity, machineNameForMerge, documentSubject } from "./machineNames";
export { stripReadingCoverage } from "./coverage/stripReadingCoverage";
export { coverageForPeople, readingCoverageSection, type CoverageDocument } from "./coverage/readingCoverageSection";
export { readingStateText, pagesReadInDepth, mergedReadRanges, type ReadingRecord } from "./coverage/readingState";
export type { IndexRow } from "./indexRows";
export { presentRow, type PresentedIndexRow } from "./presentRow";
export { listSystemIndexes, getSystemIndex, listIndexRows, listIndexAreas, getIndexArea } from "./systemIndexes";
export { updateSystemIndex, type SystemIndexUpdate, type IndexSynthesis } from "./updateSystemIndex";
export { disposeIntoArea } from "./disposeIntoArea";
export { moveRootOverflow } from "./moveRootOverflow";
export { saveMergedIndex } from "./saveMergedIndex";
export { markIndexStale } from "./rowWrites";
export { replayStaleIndexRows } from "./replayStaleIndexRows";
export { mergeTeachingIntoIndex } from "./mergeTeachingIntoIndex";
export { absorbMachineIndexRows } from "./absorbMachineIndexRows";
export { normalizeIndexAreas, type UpkeepResult } from "./normalizeIndexAreas";
export { pinSection, setRowPins, saveIndexRowEdit, type IndexRowEdit } from "./rowEdits";
export { renameMachine, type MachineRename } from "./renameMachine";
export { requestIndexFocus, consumePendingIndexFocus, type IndexFocus } from "./indexFocus";
export { registerIndexUpkeep } from "./registerIndexUpkeep";
