// The fixed texts of a turn: what the model is told when it must continue,
// wrap up or retry a cut-off call, and what the user reads when a turn stops,
// waits or ends without an answer.

export const MAX_ROUNDS = 20;
export const MAX_CONTINUATIONS = 3;
export const IN_TURN_SIZE_GUARD = 480_000;

export const STOP_SUFFIX = "— stopped by user —";
export const CONFIRMATION_NEEDED = "I need your confirmation before proceeding.";
export const NO_ANSWER_TEXT = "I could not complete this request. The last steps did not finish; ask me to retry, or narrow the request.";
export const CONTINUE_TEXT = "[continue your previous response from where you stopped, no preamble]";
export const TOO_LONG_TO_SEND = "I started an action that was too long to send.";
export const WRAP_UP_TEXT =
  "[System: Tool budget for this turn is exhausted. Based on what you've already gathered, produce the FINAL response now in plain text. Do NOT call any more tools. If a write or modification action was needed, summarize the plan in text and the user can request you proceed in their next message.]";

export const DECLINED_MAX = "The model declined this request. Try rephrasing it, or switch to Standard mode.";
export const DECLINED = "The model declined this request. Try rephrasing it.";

/** How a placeholder ends when its call never ran. */
export const PLACEHOLDER_ENDS = {
  stopped: "cancelled before the action completed",
  streamError: "stream error before the action completed",
  declined: "declined by the model",
  tooLong: "the action was too long to send in one piece",
  replaced: "Replaced: another model finished this answer.",
  internal: "an internal error interrupted this action",
} as const;

const NEW_FILE_ADVICE =
  "For a long NEW file: call write_workspace_file with only the first part (at most about 300 lines, stopping at a clean boundary) and more: true, then append_workspace_file with the draft id it returns for each following part, one part per response, the final one with last: true.";

/** An open draft as the cut-off advice names it. */
export interface DraftAdvised {
  id: string;
  path: string;
  parts: number;
  sealed: boolean;
}

export function draftAdvice(drafts: readonly DraftAdvised[]): string {
  if (drafts.length === 0) return NEW_FILE_ADVICE;
  const listed = drafts.map(
    (d) =>
      `${d.id} of "${d.path}" holds ${d.parts} part${d.parts === 1 ? "" : "s"}${
        d.sealed ? " (its last part is waiting for the user's approval: add nothing unless the user asks for a change)" : ""
      }`,
  );
  return `Your draft is kept: ${listed.join("; ")}. Send its next part, shorter, with append_workspace_file and the draft id, one part per response.`;
}

export function cutOffText(tools: readonly string[], drafts: readonly DraftAdvised[]): string {
  return `[System: your ${tools.join(" and ")} call was cut off before it finished sending; its input was too long, and nothing was applied. Do NOT repeat the same call. ${draftAdvice(drafts)} For a change to an existing file: use edit_workspace_file on just the region that changes. Continue now.]`;
}

/** The drafts of this turn whose last part never came, as the answer's last paragraph. */
export function unfinishedDraftsNotice(drafts: readonly { path: string; parts: number }[]): string {
  const listed = drafts.map((d) => `${d.path} (${d.parts} part${d.parts === 1 ? "" : "s"} drafted)`);
  return `Not written yet: ${listed.join(", ")}. The last part never came. Ask me to finish it within the hour, or the draft is dropped.`;
}
