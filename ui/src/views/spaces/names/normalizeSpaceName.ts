// The one rule for a team space's name, so that two names that look alike are
// one name: invisible characters cannot make a second "Service team", and a
// name the switcher cannot show is refused.

export const SPACE_NAME_MAX = 60;

/** Hangul and Braille fillers that render as blanks but are letters to Unicode. */
const FILLERS = /[\u115F\u1160\u3164\uFFA0\u2800]/gu;
const WHITE_SPACE = /\s+/gu;
const INVISIBLE = /[\p{Cf}\p{Cc}]/u;
const SYMBOL = /[\p{S}\p{Extended_Pictographic}]/u;
const MARK = /\p{M}/u;
const VISIBLE = /[\p{L}\p{N}\p{S}]/u;
const ZWJ = "\u200D";

/** A joiner that glues two symbols into one emoji ("👨‍🔧"); a variation selector may sit before it. */
function joinsSymbols(chars: readonly string[], at: number): boolean {
  let before = at - 1;
  while (before >= 0 && MARK.test(chars[before]!)) before--;
  const next = chars[at + 1];
  return before >= 0 && SYMBOL.test(chars[before]!) && next !== undefined && SYMBOL.test(next);
}

function dropInvisible(text: string): string {
  const chars = Array.from(text);
  return chars.filter((c, i) => !INVISIBLE.test(c) || (c === ZWJ && joinsSymbols(chars, i))).join("");
}

/** The cleaned name, or null when nothing shows (no letter, digit or symbol). */
export function normalizeSpaceName(text: string): string | null {
  let name = text.normalize("NFC").replace(FILLERS, " ").replace(WHITE_SPACE, " ");
  name = dropInvisible(name).replace(WHITE_SPACE, " ").trim();
  // A cut through an emoji may leave its joiner at the end.
  name = dropInvisible(Array.from(name).slice(0, SPACE_NAME_MAX).join("")).trim();
  return VISIBLE.test(name) ? name : null;
}

/** Two names are one when they differ only in letter case (both already normalised). */
export const sameSpaceName = (a: string, b: string): boolean =>
  a.normalize("NFC").toLowerCase() === b.normalize("NFC").toLowerCase();
