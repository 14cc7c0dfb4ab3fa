// Statements of reading coverage the model wrote anyway are taken out: the
// coverage block is Zelt's own, made from the reading record. Sections the
// user pinned are left byte for byte.
import { samePinnedHeading } from "../sections";

const HEADING = /^(#{1,6})\s+(.*?)\s*#*\s*$/;
const COVERAGE_HEADING =
  /^(?:(?:reading|documents?|docs?)[\s-]+coverage(?:\s+map)?(?:\s+rollup|\s*[([][^)\]]*\barea\b[^)\]]*[)\]])?|coverage\s*\(section:\s*pages\))\s*:?$/i;
const REMARK = /deep[\s-]?read/i;
const BRACKETED = /\s*(\(([^()]*)\)|\[([^[\]]*)\])/g;

export const isCoverageHeading = (heading: string): boolean => COVERAGE_HEADING.test(heading.trim());

/** Bracketed remarks: alone they go, as a list item only the item goes. */
function withoutBracketedRemarks(line: string): string {
  return line.replace(BRACKETED, (whole, _group, round?: string, square?: string) => {
    const inner = round ?? square ?? "";
    if (!REMARK.test(inner)) return whole;
    const items = inner.split(/([,;])/);
    const kept: string[] = [];
    for (let i = 0; i < items.length; i += 2) if (!REMARK.test(items[i])) kept.push(items[i].trim());
    if (kept.length === 0) return "";
    const lead = /^\s*/.exec(whole)![0];
    return round !== undefined ? `${lead}(${kept.join(", ")})` : `${lead}[${kept.join(", ")}]`;
  });
}

function withoutRemarkCells(line: string): string {
  return line
    .split("|")
    .map((cell, i, all) => (i > 0 && i < all.length - 1 && REMARK.test(cell) ? " " : cell))
    .join("|");
}

/** A sentence that mentions the remark ends at its last comma before it, or goes. */
function cutSentence(sentence: string): string {
  const at = sentence.search(REMARK);
  if (at < 0) return sentence;
  const comma = sentence.lastIndexOf(",", at);
  if (comma < 0) return "";
  const end = /[.!?]\s*$/.exec(sentence)?.[0].trim() ?? "";
  return `${sentence.slice(0, comma).trimEnd()}${end}`;
}

function withoutRemarkSentences(line: string): string {
  const [, bullet, body] = /^(\s*(?:[-*+]|\d+[.)])?\s*)(.*)$/.exec(line)!;
  const parts = body
    .split(";")
    .map((part) =>
      part
        .trim()
        .split(/(?<=[.!?])\s+/)
        .map(cutSentence)
        .filter((s) => s.trim() !== "")
        .join(" "),
    )
    .filter((p) => p !== "");
  const kept = parts.join("; ");
  return kept === "" ? "" : `${bullet}${kept}`;
}

function withoutRemark(line: string): string | null {
  let out = withoutBracketedRemarks(line);
  if (REMARK.test(out)) out = out.trimStart().startsWith("|") ? withoutRemarkCells(out) : withoutRemarkSentences(out);
  return out.trim() === "" ? null : out;
}

export function stripReadingCoverage(text: string, pinned: readonly string[] = []): string {
  const out: string[] = [];
  let inPinned = false;
  // The level of a coverage heading whose section is being dropped.
  let dropping: number | null = null;
  for (const line of text.split("\n")) {
    const heading = HEADING.exec(line);
    if (heading) {
      const level = heading[1].length;
      if (dropping !== null && level <= dropping) dropping = null;
      if (level <= 2) inPinned = level === 2 && samePinnedHeading(heading[2], pinned);
      if (dropping === null && !inPinned && isCoverageHeading(heading[2])) dropping = level;
    }
    if (dropping !== null) continue;
    if (heading || inPinned || !REMARK.test(line)) {
      out.push(line);
      continue;
    }
    const kept = withoutRemark(line);
    if (kept !== null) out.push(kept);
  }
  return out.join("\n").replace(/\n{3,}/g, "\n\n");
}
