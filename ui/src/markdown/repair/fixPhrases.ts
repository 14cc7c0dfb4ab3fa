// How a repair names what it fixed: one phrase per kind, with its count.

const counted = (n: number, one: string, many: (n: number) => string): string[] => (n === 0 ? [] : [n === 1 ? one : many(n)]);

export const taskBoxPhrases = (n: number) => counted(n, "a task box", (k) => `${k} task boxes`);
export const wikiLinkPhrases = (n: number) => counted(n, "a wiki link or citation", (k) => `${k} wiki links or citations`);
export const tablePhrases = (n: number) => counted(n, "a table", (k) => `${k} tables`);
export const linkParagraphPhrases = (n: number) => counted(n, "the links of a paragraph", (k) => `the links of ${k} paragraphs`);

/** "a", "a and b", "a, b and c". */
export function joinPhrases(phrases: readonly string[]): string {
  if (phrases.length <= 1) return phrases.join("");
  return `${phrases.slice(0, -1).join(", ")} and ${phrases[phrases.length - 1]}`;
}
