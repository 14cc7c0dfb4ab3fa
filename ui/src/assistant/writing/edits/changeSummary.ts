// The change summary of an edit: the file name and the first three changes,
// "line 4" or "lines 10 to 14", with "and k more" for the rest.
import type { LineSpan } from "./anchorEdit";

export const CHANGES_NAMED = 3;

const spanText = ({ start, end }: LineSpan) => (end > start ? `lines ${start} to ${end}` : `line ${start}`);

export function changeSummary(fileName: string, changes: readonly LineSpan[]): string {
  const named = changes.slice(0, CHANGES_NAMED).map(spanText).join(", ");
  const rest = changes.length - CHANGES_NAMED;
  return `${fileName}: ${named}${rest > 0 ? ` and ${rest} more` : ""}`;
}
