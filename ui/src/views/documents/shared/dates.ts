// Dates as the document lists show them: "Mar 4", in English whatever the
// system's language, in the local day.
import { parseTimestamp } from "../../../foundation/data";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;

/** "{Mon} {day}", or "" for a time that cannot be read. */
export function monthDay(time: string | null | undefined): string {
  const at = time ? parseTimestamp(time) : null;
  if (!at) return "";
  return `${MONTHS[at.getMonth()]} ${at.getDate()}`;
}

/** The local date, as the system writes it. */
export function localDate(time: string | null | undefined): string {
  const at = time ? parseTimestamp(time) : null;
  return at ? at.toLocaleDateString() : "";
}

/** "{day} {Mon} {year}, {HH}:{MM}" in the local day, or "" for a time that cannot be read. */
export function dateAndTime(time: string | null | undefined): string {
  const at = time ? parseTimestamp(time) : null;
  if (!at) return "";
  const two = (n: number) => String(n).padStart(2, "0");
  return `${at.getDate()} ${MONTHS[at.getMonth()]} ${at.getFullYear()}, ${two(at.getHours())}:${two(at.getMinutes())}`;
}
