// How long ago the previous session was last written to, in the recap line.
import { parseTimestamp } from "../../../foundation/data";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

export function recapAge(updatedAt: string, now: number = Date.now()): string {
  const at = parseTimestamp(updatedAt)?.getTime();
  const since = at === undefined ? 0 : Math.max(0, now - at);
  if (since < MINUTE) return "just now";
  if (since < HOUR) return `${Math.floor(since / MINUTE)}m ago`;
  if (since < DAY) return `${Math.floor(since / HOUR)}h ago`;
  return `${Math.floor(since / DAY)}d ago`;
}
