// A machine's key: the same machine written in other letter cases or with
// other separators gets the same key.

export const UNKNOWN_EQUIPMENT = "unknown-equipment";

/** Lower case, runs of other characters than letters and digits as "-", no hyphen at either end. */
export function machineKeySlug(text: string, fallback: string = UNKNOWN_EQUIPMENT): string {
  const slug = text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-+|-+$/g, "");
  return slug === "" ? fallback : slug;
}

/** Letters and digits only, lower-cased: how machine names and keys are compared. */
export const machineComparable = (text: string): string => text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "");
