// Timestamps: the front end writes the ISO form; the SQL defaults store
// "YYYY-MM-DD HH:MM:SS" in UTC. One column can hold both, so every reader
// takes both.

/** Now, as ISO-8601 UTC text with milliseconds and "Z". */
export const nowIso = (): string => new Date().toISOString();

/** The instant a stored timestamp denotes, or null when the text does not parse. */
export function parseTimestamp(text: string | null | undefined): Date | null {
  if (!text) return null;
  const iso = text.includes("T") ? text : `${text.replace(" ", "T")}Z`;
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}
