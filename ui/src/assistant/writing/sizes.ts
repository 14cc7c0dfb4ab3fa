// How much one call of the writing tools may carry, how long files are split
// into parts, and how sizes are told to the model. A call that carries more
// than about 24 KB often never finishes streaming, so long files go in parts.

/** One call carries at most 24 KB of content. */
export const CALL_LIMIT_CHARS = 24_576;
export const CALL_LIMIT_KB = CALL_LIMIT_CHARS / 1024;
/** What 24 KB is in lines, as the model is told. */
export const CALL_LIMIT_LINES = 300;
/** Parts are planned at 20 KB, leaving room under the limit. */
export const PART_PLAN_CHARS = 20_480;
export const PART_PLAN_KB = PART_PLAN_CHARS / 1024;
/** A draft holds at most this many characters. */
export const DRAFT_LIMIT_CHARS = 1_000_000;
export const DRAFT_LIMIT_KB = DRAFT_LIMIT_CHARS / 1000;

/** Characters / 1,024, with one decimal below 10 KB and none from 10 KB on. */
export function kbText(chars: number): string {
  const kb = chars / 1024;
  return kb < 10 ? kb.toFixed(1) : String(Math.round(kb));
}

/** The number of parts a text of this size is sent in (at least one). */
export const partsFor = (chars: number): number => Math.max(1, Math.ceil(chars / PART_PLAN_CHARS));

/** The first sentence of every size refusal. */
export const sizeSentence = (chars: number): string =>
  `This is ${kbText(chars)} KB of content; one call carries at most ${CALL_LIMIT_KB} KB (about ${CALL_LIMIT_LINES} lines) so that it finishes sending.`;
