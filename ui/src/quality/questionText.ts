// A test question made from what a fact says rather than its title: the
// first sentence of the text with the Markdown marks taken out, without
// one-letter words, the title's words and the stop words; fewer than four
// words left give no question, else the first twelve.

export const QUESTION_MIN_WORDS = 4;
export const QUESTION_MAX_WORDS = 12;
const STOP_WORDS = new Set([
  "the", "a", "an", "of", "and", "or", "to", "in", "on", "for", "is", "are", "be", "by", "with", "this", "that", "it", "as", "at", "from",
]);

/** The text without Markdown marks: fenced code, images, link targets, emphasis, headings, lists, quotes and table bars. */
export function withoutMarkdown(text: string): string {
  return text
    .replace(/```[\s\S]*?(?:```|$)|~~~[\s\S]*?(?:~~~|$)/g, "\n\n")
    .replace(/!\[[^\]]*\]\([^)]*\)/g, "")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/<[^>\n]*>/g, "")
    .split("\n")
    .map((line) =>
      line
        .replace(/^\s{0,3}(?:#{1,6}\s+|>\s?|[-*+]\s+|\d+[.)]\s+)/, "")
        .replace(/\|/g, " ")
        .replace(/[*_`~]+/g, "")
        .trim(),
    )
    .join("\n");
}

/** The first sentence: up to the first stop mark before a blank or the end, never past the first paragraph. */
export function firstSentence(text: string): string {
  const paragraph = withoutMarkdown(text)
    .split(/\n\s*\n/)
    .map((p) => p.replace(/\s+/g, " ").trim())
    .find((p) => p !== "");
  if (!paragraph) return "";
  const end = /[.!?](?=\s|$)/.exec(paragraph);
  return end ? paragraph.slice(0, end.index) : paragraph;
}

const bare = (word: string) => word.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");

/** The question a text gives under its title, or null with fewer than four usable words. */
export function questionFrom(title: string, text: string): string | null {
  const titleWords = new Set(title.split(/\s+/).map(bare).filter(Boolean).map((w) => w.toLowerCase()));
  const words = firstSentence(text)
    .split(/\s+/)
    .map(bare)
    .filter((w) => [...w].length > 1)
    .filter((w) => !titleWords.has(w.toLowerCase()) && !STOP_WORDS.has(w.toLowerCase()));
  return words.length < QUESTION_MIN_WORDS ? null : words.slice(0, QUESTION_MAX_WORDS).join(" ");
}

/** Up to `count` items spread evenly over the list, first one first. */
export function evenlySpaced<T>(items: readonly T[], count: number): T[] {
  if (items.length <= count) return [...items];
  return Array.from({ length: count }, (_, i) => items[Math.floor((i * items.length) / count)]);
}
