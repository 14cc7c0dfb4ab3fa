// Additions that could not be merged yet wait on their row; the oldest text
// goes first when the queue outgrows its cap (every fact stays in the graph).
import { PENDING_ADDITIONS_CAP_CHARS } from "./budgets";

export function appendPendingAdditions(existing: string | null | undefined, text: string | null | undefined, cap = PENDING_ADDITIONS_CAP_CHARS): string {
  const joined = [existing ?? "", text ?? ""].filter((t) => t.trim() !== "").join("\n\n");
  return joined.length <= cap ? joined : joined.slice(joined.length - cap);
}

/** Texts joined by blank lines, empty ones left out, within the cap. */
export const joinPending = (...texts: readonly (string | null | undefined)[]): string =>
  texts.reduce<string>((acc, t) => appendPendingAdditions(acc, t), "");
