// The text node of the rich editor with the note's own writer: "<" and ">" as
// "&lt;" and "&gt;" (raw HTML is read as HTML), wiki links, citations and
// footnote references as written, and everything else escaped as Markdown
// requires: its own marks, "|" inside a table, a "&" that would read as an
// entity, and a "$" that would open a formula.
import { Node } from "@tiptap/core";
import type { Node as ProseNode } from "@tiptap/pm/model";
import type { MarkdownSerializerState } from "prosemirror-markdown";

// "[[text]]", "[Source:text]" and "[^text]" stay as written.
const KEPT = /\[\[[^\]\n]+\]\]|\[Source:[^\]\n]*\]|\[\^[^\]\n]+\]/g;

const escapeHtml = (text: string) =>
  text.replace(/&(?=#?[A-Za-z0-9]+;)/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const isBlank = (c: string | undefined) => c === undefined || /\s/.test(c);

// Whether the "$" at `at` would open a formula by the shared maths rule: "$$…$$"
// on the line, or "$" and a non-blank, closed on the line by a "$" after a
// non-blank that no digit follows.
function opensFormula(text: string, at: number): boolean {
  if (text[at + 1] === "$") {
    const close = text.indexOf("$$", at + 2);
    return close > at + 2 && !text.slice(at + 2, close).includes("$") && text.slice(at + 2, close).trim() !== "";
  }
  if (isBlank(text[at + 1])) return false;
  for (let i = at + 1; i < text.length; i++) {
    if (text[i] === "\n") return false;
    if (text[i] === "\\") i++;
    else if (text[i] === "$") return !isBlank(text[i - 1]) && !/[0-9]/.test(text[i + 1] ?? "");
  }
  return false;
}

/** The text with every "$" that would open a formula written "\$" (the rest stays text). */
export function escapeFormulaSigns(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "$" && opensFormula(text, i)) out += "\\";
    out += text[i];
  }
  return out;
}

type WriterState = MarkdownSerializerState & { out: string; inAutolink?: boolean; inTable?: boolean };

// The library's escapes come first; the signs it leaves alone are escaped after it.
function writeEscaped(state: WriterState, text: string): void {
  const pieces = state.inTable ? escapeHtml(text).split("|") : [escapeHtml(text)];
  pieces.forEach((piece, i) => {
    if (i > 0) state.text("\\|", false);
    if (!piece) return;
    const before = state.out.length;
    state.text(piece);
    state.out = state.out.slice(0, before) + escapeFormulaSigns(state.out.slice(before));
  });
}

export function writeNoteText(state: WriterState, text: string): void {
  if (state.inAutolink) {
    state.text(text, false);
    return;
  }
  let from = 0;
  for (const kept of text.matchAll(KEPT)) {
    if (kept.index > from) writeEscaped(state, text.slice(from, kept.index));
    state.text(kept[0], false);
    from = kept.index + kept[0].length;
  }
  if (from < text.length) writeEscaped(state, text.slice(from));
}

export const NoteText = Node.create({
  name: "text",
  group: "inline",

  addStorage() {
    return {
      markdown: {
        serialize(state: WriterState, node: ProseNode) {
          writeNoteText(state, node.text ?? "");
        },
        parse: {},
      },
    };
  },
});
