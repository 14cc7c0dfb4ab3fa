// Whether two generation names mean the same generation: true, false, or null
// when it cannot be told. Names are compared as token lists, so "Gen B",
// "generation b" and "GenB" agree, and "third generation" equals "Gen 3".

const DATING_WORDS =
  /\b(onward|onwards|since|from|until|till|before|after|later|earlier|newer|older|built|shipped|made|produced|introduced)\b/i;
const YEAR = /(?<!\d)(18|19|20)\d\d(?!\d)/;
const GEN_WORDS = new Set(["gen", "generation", "generations"]);
const GLUED_GEN = /^(generation|gen)([a-z]{1,2}|iii|iv|vi|vii|viii|ix)$/;
const ROMAN_WITH_LETTER = /^(viii|vii|iii|ix|iv|vi|ii|v)([a-z])$/;
const ROMAN: Record<string, number> = { i: 1, ii: 2, iii: 3, iv: 4, v: 5, vi: 6, vii: 7, viii: 8, ix: 9, x: 10 };
const ORDINAL_WORDS: Record<string, string> = { first: "1", second: "2", third: "3", fourth: "4", fifth: "5", sixth: "6" };
const ORDINAL_ENDINGS = new Set(["st", "nd", "rd", "th"]);
const isNumber = (t: string | undefined) => t !== undefined && /^\p{Nd}+$/u.test(t);

/** A bracket that dates the generation ("(2019 onwards)") says nothing about its name. */
function dropDatingBrackets(name: string): string {
  return name.replace(/\(([^()]*)\)|\[([^[\]]*)\]/g, (_whole, round?: string, square?: string) => {
    const inside = round ?? square ?? "";
    return YEAR.test(inside) || DATING_WORDS.test(inside) ? " " : ` ${inside} `;
  });
}

/** The name's tokens after every normalising step, in order. */
export function generationTokens(name: string): string[] {
  const text = dropDatingBrackets(name)
    .replace(/(?<![\d.])(\d+)\.0+(?![.\d])/g, "$1")
    .toLowerCase();
  let tokens = text
    .split(/[^\p{L}\p{Nd}]+/u)
    .flatMap((piece) => piece.match(/\p{L}+|\p{Nd}+/gu) ?? []);

  tokens = tokens.flatMap((t) => {
    if (t === "generations") return [t];
    const glued = GLUED_GEN.exec(t);
    return glued ? ["gen", glued[2]] : [t];
  });

  if (tokens.length > 1) {
    const last = tokens[tokens.length - 1];
    const split = ROMAN[last] === undefined ? ROMAN_WITH_LETTER.exec(last) : null;
    if (split) tokens = [...tokens.slice(0, -1), split[1], split[2]];
  }

  tokens = tokens.filter((t, i) => !(ORDINAL_ENDINGS.has(t) && isNumber(tokens[i - 1])));
  tokens = tokens.map((t, i) => (t === "g" && isNumber(tokens[i + 1]) ? "gen" : t));
  tokens = tokens.map((t) => ORDINAL_WORDS[t] ?? t);
  tokens = tokens.map((t, i) => {
    const n = ROMAN[t];
    const afterGen = tokens[i - 1] === "gen" || tokens[i - 1] === "generation";
    return n !== undefined && (t.length > 1 || afterGen) ? String(n) : t;
  });
  return tokens;
}

/** The part of a token list that names the generation, or null. */
function designator(tokens: readonly string[]): string[] | null {
  const at = tokens.findIndex((t) => GEN_WORDS.has(t));
  if (at >= 0) {
    const after = tokens.slice(at + 1).filter((t) => !GEN_WORDS.has(t));
    if (after.length > 0) return after;
    const before = tokens[at - 1];
    return before !== undefined && !GEN_WORDS.has(before) ? [before] : null;
  }
  if (tokens.length === 1) return [tokens[0]];
  const last = tokens[tokens.length - 1];
  return last.length <= 2 ? [last] : null;
}

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((t, i) => t === b[i]);
const hasGenWord = (tokens: readonly string[]) => tokens.some((t) => GEN_WORDS.has(t));

/** One list is the other plus one trailing single letter ("Mark II" and "Mark IIa"). */
function plusTrailingLetter(long: readonly string[], short: readonly string[]): boolean {
  const last = long[long.length - 1];
  return long.length === short.length + 1 && /^\p{L}$/u.test(last) && sameList(long.slice(0, -1), short);
}

export function sameGeneration(a: string, b: string): boolean | null {
  const x = generationTokens(a);
  const y = generationTokens(b);
  if (x.length === 0 || y.length === 0) return null;
  if (sameList(x, y)) return true;
  if (plusTrailingLetter(x, y) || plusTrailingLetter(y, x)) return null;
  if (!hasGenWord(x) && !hasGenWord(y) && x.length === y.length && x.length > 1 && sameList(x.slice(0, -1), y.slice(0, -1)))
    return x[x.length - 1] === y[y.length - 1];
  const dx = designator(x);
  const dy = designator(y);
  if (!dx || !dy) return null;
  if (sameList(dx, dy)) return true;
  if (dx[0] !== dy[0]) return false;
  return null;
}
