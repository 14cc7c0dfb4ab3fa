// The assistant's writing tools: files written whole or drafted in parts with
// one approval, the house page template, exact and whitespace-tolerant edits
// with diff cards, versions, the repository sync and shell commands. The chat
// controller drops drafts through the functions below.
export { registerWritingTools, installWritingTools, WRITING_TOOL_NAMES } from "./registerWritingTools";
export {
  dropDraft,
  dropDraftOfCancelledCard,
  dropDraftsTouchedSince,
  openDraft,
  openDraftsOf,
  type Draft,
  type DraftKey,
} from "./drafts/draftStore";
export { textHash } from "./drafts/textHash";
export { harmlessCommand } from "./commands/harmless";
export { previewDiff, type PreviewDiff } from "./diff/previewDiff";
export { zeltDocumentPage, isTemplatePage, ZELT_DOCUMENT } from "./template/zeltDocument";
export { EditError } from "./edits/anchorEdit";
export type { EditCandidate } from "./edits/closestRegions";
