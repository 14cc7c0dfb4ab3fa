// The digest of a draft part of write_workspace_file or append_workspace_file,
// which wrote nothing yet: it tells later turns how to go on with the draft.
import { isRecord, textOf } from "./digestText";

export function isDraftPart(data: unknown): data is Record<string, unknown> {
  return isRecord(data) && data.drafted === true;
}

export function digestDraftPart(data: Record<string, unknown>): string {
  const draft = textOf(data.draft);
  return (
    `Part ${textOf(data.part)} of draft ${draft} of ${textOf(data.path)} was drafted; nothing was written at that point. ` +
    `While the draft is open, continue it with append_workspace_file and draft "${draft}", the final part with last: true.`
  );
}
