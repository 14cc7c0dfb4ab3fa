// A note's front matter: a block at the very start between two "---" lines,
// kept as written and never shown in the rich editor. A leading block whose
// first line of substance is prose rather than a key belongs to the body.

export interface NoteParts {
  /** The block as written, its closing line break included; "" when there is none. */
  frontMatter: string;
  body: string;
}

const FENCE = /^---[ \t]*\r?$/;
// A line of substance that looks like a key: a letter, a digit, "_", a quote or "-" first, then ":" before a blank or the end.
const KEY_LINE = /^[\p{L}\p{N}_"'-].*?:(?:[ \t]|$)/u;

const lineWithoutEnd = (line: string) => line.replace(/\r?\n$/, "");

export function splitFrontMatter(text: string): NoteParts {
  const lines = text.split(/(?<=\n)/);
  if (lines.length < 2 || !lines[0].endsWith("\n") || !FENCE.test(lineWithoutEnd(lines[0]))) return { frontMatter: "", body: text };
  const close = lines.findIndex((line, i) => i > 0 && FENCE.test(lineWithoutEnd(line)));
  if (close < 0) return { frontMatter: "", body: text };
  const substance = lines.slice(1, close).map(lineWithoutEnd).find((line) => line.trim() !== "" && !line.startsWith("#"));
  if (substance !== undefined && !KEY_LINE.test(substance.replace(/\r$/, ""))) return { frontMatter: "", body: text };
  const frontMatter = lines.slice(0, close + 1).join("");
  return { frontMatter, body: text.slice(frontMatter.length) };
}

/** The front matter back before the body, with a line break between them when the block lacks one. */
export function joinFrontMatter(frontMatter: string, body: string): string {
  const gap = frontMatter !== "" && !frontMatter.endsWith("\n") && body !== "" ? "\n" : "";
  return frontMatter + gap + body;
}
