// Puts back from an older text of a note what an earlier save lost: a table
// that was run together into one line of text, and the links of a paragraph
// that kept only their words. A block is replaced only when its plain text is
// exactly that of the older block; everything else stays as it is now.
import type MarkdownIt from "markdown-it";
import type Token from "markdown-it/lib/token.mjs";

import { createMarkdown } from "../parser/createMarkdown";
import { linkParagraphPhrases, tablePhrases } from "./fixPhrases";

interface Block {
  /** The first line and the line after the last (0-based). */
  start: number;
  end: number;
  text: string;
}
interface Paragraph extends Block {
  links: number;
}
interface Table extends Block {
  cells: number;
}

export interface RestoredText {
  text: string;
  fixed: string[];
  tables: number;
  linkParagraphs: number;
}

let parser: MarkdownIt | null = null;
// HTML allowed, no automatic links, no rules of our own: blocks as the file has them.
const markdown = () => (parser ??= createMarkdown({ html: true, linkify: false, maths: false, citations: false, indexLinks: false }));

const collapsed = (text: string) => text.replace(/\s+/g, " ").trim();

/** Text, inline code and image descriptions; line breaks as blanks. */
function plainText(children: readonly Token[] | null): string {
  let text = "";
  for (const child of children ?? []) {
    if (child.type === "text" || child.type === "code_inline") text += child.content;
    else if (child.type === "image") text += child.children ? plainText(child.children) : child.content;
    else if (child.type === "softbreak" || child.type === "hardbreak") text += " ";
  }
  return text;
}

const linkCount = (children: readonly Token[] | null) =>
  (children ?? []).filter((child) => child.type === "link_open" && child.markup !== "autolink" && child.markup !== "linkify").length;

function blocksOf(text: string): { paragraphs: Paragraph[]; tables: Table[] } {
  const tokens = markdown().parse(text, {});
  const paragraphs: Paragraph[] = [];
  const tables: Table[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.type === "paragraph_open" && token.map) {
      const inline = tokens[i + 1];
      paragraphs.push({ start: token.map[0], end: token.map[1], text: collapsed(plainText(inline?.children ?? null)), links: linkCount(inline?.children ?? null) });
    } else if (token.type === "table_open" && token.map) {
      let cells = 0;
      let joined = "";
      let j = i + 1;
      for (; j < tokens.length && tokens[j].type !== "table_close"; j++) {
        const cell = tokens[j];
        if (cell.type === "th_open" || cell.type === "td_open") cells += 1;
        else if (cell.type === "inline") joined += plainText(cell.children);
      }
      tables.push({ start: token.map[0], end: token.map[1], text: collapsed(joined), cells });
      i = j;
    }
  }
  return { paragraphs, tables };
}

// A list marker with an optional task box, or ">" with an optional blank, with the indentation before it.
const LEADING_MARKER = /^(?:[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?|[ \t]*>[ \t]?)/;

/** The older paragraph's lines, led by the current first line's marker when both have one. */
function withCurrentMarker(lines: string[], currentFirst: string): string[] {
  const current = LEADING_MARKER.exec(currentFirst)?.[0];
  const older = LEADING_MARKER.exec(lines[0] ?? "")?.[0];
  if (current === undefined || older === undefined) return lines;
  return [current + lines[0].slice(older.length), ...lines.slice(1)];
}

function firstBy<T extends Block>(blocks: readonly T[], keep: (block: T) => boolean): Map<string, T> {
  const byText = new Map<string, T>();
  for (const block of blocks) if (keep(block) && !byText.has(block.text)) byText.set(block.text, block);
  return byText;
}

export function restoreFromOlder(current: string, older: string): RestoredText {
  const now = blocksOf(current);
  const before = blocksOf(older);
  const olderTables = firstBy(before.tables, (t) => t.cells >= 2);
  const olderLinked = firstBy(before.paragraphs, (p) => p.links >= 1);
  const currentLines = current.split("\n");
  const olderLines = older.split("\n");

  const replacements: { start: number; end: number; lines: string[] }[] = [];
  let tables = 0;
  let linkParagraphs = 0;
  for (const paragraph of now.paragraphs) {
    if (paragraph.links > 0 || paragraph.text.length < 3) continue;
    const table = olderTables.get(paragraph.text);
    if (table) {
      replacements.push({ start: paragraph.start, end: paragraph.end, lines: olderLines.slice(table.start, table.end) });
      tables += 1;
      continue;
    }
    const linked = olderLinked.get(paragraph.text);
    if (linked) {
      const lines = withCurrentMarker(olderLines.slice(linked.start, linked.end), currentLines[paragraph.start] ?? "");
      replacements.push({ start: paragraph.start, end: paragraph.end, lines });
      linkParagraphs += 1;
    }
  }

  // From the bottom up, so the line numbers of the ones above still hold.
  replacements.sort((a, b) => b.start - a.start);
  const lines = [...currentLines];
  for (const r of replacements) lines.splice(r.start, r.end - r.start, ...r.lines);
  return {
    text: replacements.length ? lines.join("\n") : current,
    fixed: [...tablePhrases(tables), ...linkParagraphPhrases(linkParagraphs)],
    tables,
    linkParagraphs,
  };
}
