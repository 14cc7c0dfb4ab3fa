// When an open case has gone quiet: after 14 whole days without a change it
// keeps steering the assistant while nobody works it, so the views ask.
import { parseTimestamp } from "../../../foundation/data/conventions/time";
import { wholeDaysBetween } from "./calibration";
import type { Investigation } from "./caseTypes";

export const STALE_AFTER_DAYS = 14;

/** The whole days since an open case last changed, when 14 or more; else null. */
export function staleDays(c: Pick<Investigation, "status" | "updatedAt">, now: Date = new Date()): number | null {
  if (c.status !== "active") return null;
  const changed = parseTimestamp(c.updatedAt);
  if (!changed) return null;
  const days = wholeDaysBetween(changed, now);
  return days >= STALE_AFTER_DAYS ? days : null;
}
