// The two codes the long probe hides in its message. The random source is a
// seam, so a test knows the codes the model should give back.

const LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ";

let random: () => number = Math.random;

/** Replaces the random source (tests); null goes back to Math.random. */
export function setCheckCodeRandomForTests(source: (() => number) | null): void {
  random = source ?? Math.random;
}

const pick = (n: number): number => Math.min(n - 1, Math.floor(random() * n));

/** Two letters, a hyphen and a number from 1000 to 9999. */
export const newCheckCode = (): string => `${LETTERS[pick(LETTERS.length)]}${LETTERS[pick(LETTERS.length)]}-${1000 + pick(9000)}`;

/** Upper case, without white space or any kind of hyphen or dash, so "ab – 1234" is "AB1234". */
export const normalizeForCodes = (text: string): string => text.toUpperCase().replace(/[\s\p{Pd}\u2212\u00ad\u2043]/gu, "");

export function answerHasCodes(answer: string, codes: readonly string[]): boolean {
  const normal = normalizeForCodes(answer);
  return codes.every((code) => normal.includes(normalizeForCodes(code)));
}
