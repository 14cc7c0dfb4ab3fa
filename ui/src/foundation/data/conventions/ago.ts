// Relative times as the spaces and sync views show them: {ago}, and the
// member list's own form for the time of its last refresh. Stored times are
// read in either of their two forms.
import { formatDateTime, instantOf, type Moment } from "./dates";

export { formatDateTime } from "./dates";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/**
 * {ago}: "just now" under a minute, "{n} min ago" under an hour, "{n} h ago"
 * under a day (whole units, rounded down), else the local date and time. A
 * time ahead of the clock is "just now"; one that does not read is "".
 */
export function formatAgo(time: Moment, now: number = Date.now()): string {
  const at = instantOf(time);
  if (!at) return "";
  const elapsed = Math.max(0, now - at.getTime());
  if (elapsed < MINUTE) return "just now";
  if (elapsed < HOUR) return `${Math.floor(elapsed / MINUTE)} min ago`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)} h ago`;
  return formatDateTime(at);
}

/** The member list's form: minutes under an hour, hours under 48, else days, each rounded. */
export function formatMemberListAgo(time: Moment, now: number = Date.now()): string {
  const at = instantOf(time);
  if (!at) return "";
  const elapsed = Math.max(0, now - at.getTime());
  if (elapsed < MINUTE) return "just now";
  if (elapsed < HOUR) return `${Math.max(1, Math.min(59, Math.round(elapsed / MINUTE)))} min ago`;
  if (elapsed < 48 * HOUR) return `${Math.max(1, Math.min(47, Math.round(elapsed / HOUR)))} h ago`;
  return `${Math.round(elapsed / DAY)} d ago`;
}
