// Dates and times as every view writes them: one family of forms, in the
// user's own locale (its order, month names and 12- or 24-hour clock), for
// stored times in either of their two forms and for Date values. A time that
// does not read is "".
import { parseTimestamp } from "./time";

export type Moment = string | Date | null | undefined;

// The locale's own medium date and short time, so a 24-hour locale writes "09:05".
const DATE: Intl.DateTimeFormatOptions = { dateStyle: "medium" };
const DATE_TIME: Intl.DateTimeFormatOptions = { dateStyle: "medium", timeStyle: "short" };
const DAY_IN_YEAR: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
const TIME: Intl.DateTimeFormatOptions = { timeStyle: "short" };
const TIME_WITH_SECONDS: Intl.DateTimeFormatOptions = { timeStyle: "medium" };

const formats = new Map<string, Intl.DateTimeFormat>();
function format(at: Date, options: Intl.DateTimeFormatOptions, locale: string | undefined): string {
  const key = `${locale ?? ""}|${JSON.stringify(options)}`;
  let f = formats.get(key);
  if (!f) formats.set(key, (f = new Intl.DateTimeFormat(locale, options)));
  return f.format(at);
}

export const instantOf = (time: Moment): Date | null => (time instanceof Date ? (Number.isNaN(time.getTime()) ? null : time) : parseTimestamp(time));

/** The day, with the year: "Dec 18, 2026" (en-US), "18.12.2026" (de-DE). */
export function formatDate(time: Moment, locale?: string): string {
  const at = instantOf(time);
  return at ? format(at, DATE, locale) : "";
}

/** The day and the time of day: "Dec 18, 2026, 12:12 AM". */
export function formatDateTime(time: Moment, locale?: string): string {
  const at = instantOf(time);
  return at ? format(at, DATE_TIME, locale) : "";
}

/** The time of day alone: "12:06 AM", "00:06". */
export function formatTime(time: Moment, locale?: string): string {
  const at = instantOf(time);
  return at ? format(at, TIME, locale) : "";
}

/** The time of day to the second, for steps that follow each other closely. */
export function formatTimeWithSeconds(time: Moment, locale?: string): string {
  const at = instantOf(time);
  return at ? format(at, TIME_WITH_SECONDS, locale) : "";
}

/** The day as lists show it: "Dec 18" within the current year, with the year otherwise. */
export function formatListDate(time: Moment, now: Date = new Date(), locale?: string): string {
  const at = instantOf(time);
  if (!at) return "";
  return format(at, at.getFullYear() === now.getFullYear() ? DAY_IN_YEAR : DATE, locale);
}
