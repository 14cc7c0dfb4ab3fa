// Stored times as the case views show them, in the user's own calendar and
// clock. Every stored time goes through the one reader of both stored forms.
import { parseTimestamp } from "../../foundation/data";

const DATE: Intl.DateTimeFormatOptions = { year: "numeric", month: "short", day: "numeric" };
const TIME: Intl.DateTimeFormatOptions = { ...DATE, hour: "2-digit", minute: "2-digit" };

/** The day of a stored time, or null when it does not read as one. */
export function dateText(stored: string | null | undefined): string | null {
  const date = parseTimestamp(stored);
  return date ? date.toLocaleDateString(undefined, DATE) : null;
}

/** The local date and time of a stored time, or null. */
export function localTimeText(stored: string | null | undefined): string | null {
  const date = parseTimestamp(stored);
  return date ? date.toLocaleString(undefined, TIME) : null;
}
