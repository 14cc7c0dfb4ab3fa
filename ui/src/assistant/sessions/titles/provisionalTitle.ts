// The title a session gets from its first message, until the model names it.

const WHOLE_MAX = 80;
const BLANK_AFTER = 40;

/** The first line, trimmed: whole up to 80 characters, else cut at 80 or at its last blank after 40, with "…". */
export function provisionalTitle(text: string): string {
  const line = (text.trim().split(/\r?\n/)[0] ?? "").trim();
  const chars = Array.from(line);
  if (chars.length <= WHOLE_MAX) return line;
  let kept = chars.slice(0, WHOLE_MAX);
  const blank = kept.lastIndexOf(" ");
  if (blank > BLANK_AFTER) kept = kept.slice(0, blank);
  return `${kept.join("").replace(/[\s.,;:!?]+$/, "")}…`;
}
