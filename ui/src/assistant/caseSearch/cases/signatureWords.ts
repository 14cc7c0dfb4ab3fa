// The words of a symptom signature that say something, and which of them a
// case's text shares. Chinese, Japanese and Korean are written without spaces,
// so their text is compared by pairs of adjacent characters.

const ASIAN_SCRIPT = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]+/gu;
const WORD = /[\p{L}\p{N}]+(?:-[\p{L}\p{N}]+)*/gu;

const COMMON = new Set([
  "the", "and", "for", "with", "from", "after", "before", "when", "then", "than", "that", "this", "into", "onto",
  "over", "under", "per", "are", "was", "were", "has", "have", "not", "but",
]);

export const MAX_SHARED_WORDS = 4;

export interface SignatureWords {
  /** Lower-case words, matched at the start of a word of the case. */
  words: string[];
  /** Pairs of adjacent Asian-script characters, matched anywhere in the case. */
  pairs: string[];
}

/** A word of two characters counts when it has a digit or is written in capitals ("HV", "X2"). */
const counts = (word: string): boolean => word.length >= 3 || (word.length === 2 && (/\p{N}/u.test(word) || (word === word.toUpperCase() && word !== word.toLowerCase())));

export function signatureWords(signature: string): SignatureWords {
  const pairs = new Set<string>();
  for (const run of signature.match(ASIAN_SCRIPT) ?? []) {
    const chars = Array.from(run);
    for (let i = 0; i + 1 < chars.length; i++) pairs.add(chars[i] + chars[i + 1]);
  }
  const words = new Set<string>();
  for (const word of signature.replace(ASIAN_SCRIPT, " ").match(WORD) ?? []) {
    const lower = word.toLowerCase();
    if (counts(word) && !COMMON.has(lower)) words.add(lower);
  }
  return { words: [...words], pairs: [...pairs] };
}

/** The words of the text, lower case, for matching at word starts. */
const textWords = (text: string): string[] => (text.toLowerCase().match(WORD) ?? []);

/** The signature's words and pairs the case's text shares, at most four. */
export function sharedWords(signature: SignatureWords, caseText: string): string[] {
  const words = textWords(caseText);
  const lower = caseText.toLowerCase();
  const shared = [
    ...signature.words.filter((w) => words.some((t) => t.startsWith(w))),
    ...signature.pairs.filter((p) => lower.includes(p)),
  ];
  return shared.slice(0, MAX_SHARED_WORDS);
}
