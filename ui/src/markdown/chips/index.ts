export { CitationChip, LOOKING_UP, NO_MATCH } from "./CitationChip";
export { forgetCitations } from "./citationLookup";
export { IndexChip } from "./IndexChip";
