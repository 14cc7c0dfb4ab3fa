// The note's Markdown written back from the rich editor's document, the same
// text the editor's Markdown library writes, in time linear in the note's
// length, and after an edit again only for the top-level blocks it changed.
//
// The library writes into one growing string and looks back at its end at
// every step (its last character, the run of a bold or italic delimiter it
// moves past blanks). The web view keeps such a string as a chain of pieces
// and copies it whole to look at it, so a long note cost time quadratic in its
// length at every keystroke. Here the writer keeps only a short tail as that
// string and sets what is written before it aside; each top-level block is
// written on its own, starting from the tail and the open block of the text
// before it, and kept until an edit replaces the block.
import type { Editor } from "@tiptap/core";
import type { Mark, Node as ProseNode } from "@tiptap/pm/model";
import MarkdownIt from "markdown-it";
import { MarkdownSerializerState } from "prosemirror-markdown";

type NodeWriter = (state: NoteMarkdownState, node: ProseNode, parent: ProseNode, index: number) => void;
type MarkWriters = Record<string, { open: unknown; close: unknown; expelEnclosingWhitespace?: boolean }>;

interface Writers {
  nodes: Record<string, NodeWriter>;
  marks: MarkWriters;
}

type MarkdownStorage = { markdown: { serializer: Writers } };

/** Written text is set aside once the string holds this much; the last part stays for looking back. */
const SET_ASIDE_AT = 1024;
const TAIL = 64;

// A delimiter run of bold, italic or strike text, as Markdown reads it.
const md = new MarkdownIt();
function delimiterRun(text: string, at: number) {
  return new md.inline.State(text, md, {}, []).scanDelims(at, true);
}

// The delimiter at `start` moved by `offset` characters.
function shiftDelimiter(text: string, delimiter: string, start: number, offset: number): string {
  const without = text.substring(0, start) + text.substring(start + delimiter.length);
  return without.substring(0, start + offset) + delimiter + without.substring(start + offset);
}

// Opening and closing delimiters moved inward until Markdown reads them as
// such; a mark left with nothing inside is dropped (as the editor's library does).
function trimDelimiters(text: string, delimiter: string, from: number, to: number): string {
  let out = text;
  let start = from;
  while (start < to && !delimiterRun(out, start).can_open) out = shiftDelimiter(out, delimiter, start++, 1);
  let end = to;
  while (end > start && !delimiterRun(out, end).can_close) out = shiftDelimiter(out, delimiter, end--, -1);
  if (end - start < delimiter.length + 1) return out.substring(0, start) + out.substring(end + delimiter.length);
  return out;
}

interface OpenMark {
  start?: number;
  end?: number;
  delimiter?: string;
}

/**
 * The library's writer state with the editor library's additions (tables,
 * delimiters kept off blanks), whose string holds only a short tail.
 */
class NoteMarkdownState extends MarkdownSerializerState {
  declare out: string;
  declare closed: ProseNode | null;
  inTable = false;
  inlines: OpenMark[] = [];
  private aside: string[] = [];

  constructor(writers: Writers, tail: string, closed: ProseNode | null) {
    // The library's constructor is not in its declared types.
    super(...([writers.nodes, writers.marks, { hardBreakNodeName: "hardBreak" }] as unknown as []));
    this.out = tail;
    this.closed = closed;
  }

  /** Everything written, the tail given at the start included. */
  written(): string {
    return this.aside.join("") + this.out;
  }

  render(node: ProseNode, parent: ProseNode, index: number): void {
    // Only where no delimiter waits on a place in the string (one at place 0 is never moved).
    if (this.out.length > SET_ASIDE_AT && this.inlines.every((m) => !m.start)) {
      const cut = this.out.length - TAIL;
      this.aside.push(this.out.slice(0, cut));
      this.out = this.out.slice(cut);
    }
    super.render(node, parent, index);
    const top = this.inlines[this.inlines.length - 1];
    if (top?.start && top.end && top.delimiter !== undefined) {
      let start = top.start;
      while (/\s/.test(this.out.charAt(start))) start++;
      this.out = trimDelimiters(this.out, top.delimiter, start, top.end);
      this.inlines.pop();
    }
  }

  markString(mark: Mark, open: boolean, parent: ProseNode, index: number): string {
    const info = (this as unknown as { marks: MarkWriters }).marks[mark.type.name];
    if (info?.expelEnclosingWhitespace) {
      if (open) this.inlines.push({ start: this.out.length, delimiter: info.open as string });
      else this.inlines.push({ ...this.inlines.pop(), end: this.out.length });
    }
    return super.markString(mark, open, parent, index);
  }
}

// The library builds its writers anew each time they are read: once per editor here.
const writersOf = new WeakMap<Editor, Writers>();
function writers(editor: Editor): Writers {
  let found = writersOf.get(editor);
  if (!found) {
    const serializer = (editor.storage as unknown as MarkdownStorage).markdown.serializer;
    found = { nodes: serializer.nodes, marks: serializer.marks };
    writersOf.set(editor, found);
  }
  return found;
}

interface WrittenBlock {
  text: string;
  /** The block left open for the next one to close: its own (or one of its own), else the one before it. */
  closed: ProseNode | "before" | null;
}

// Per block, what it wrote after each kind of text before it.
const writtenBlocks = new WeakMap<ProseNode, Map<string, WrittenBlock>>();

// An ordered list right after another one takes the other delimiter.
function sameKindBefore(doc: ProseNode, index: number): number {
  let n = 0;
  while (index - n > 0 && doc.child(index - n - 1).type === doc.child(index).type) n++;
  return n;
}

// What a block's writing can see of the text before it: whether any was
// written, the open block it closes (by kind) and the end of the text,
// which matters only when no block is open.
function contextKey(doc: ProseNode, index: number, written: number, tail: string, closed: ProseNode | null): string {
  const before = closed ? `${closed.type.name}|${tail === "" || tail.endsWith("\n")}` : `-|${tail}`;
  return `${sameKindBefore(doc, index) % 2}|${written === 0}|${before}`;
}

/** The Markdown of the editor's document (or of another document of its schema). */
export function writeNoteMarkdown(editor: Editor, doc: ProseNode = editor.state.doc): string {
  const parts: string[] = [];
  let written = 0;
  let tail = "";
  let closed: ProseNode | null = null;
  for (let i = 0; i < doc.childCount; i++) {
    const node = doc.child(i);
    const key = contextKey(doc, i, written, tail, closed);
    let kept = writtenBlocks.get(node);
    let block = kept?.get(key);
    if (!block) {
      const state: NoteMarkdownState = new NoteMarkdownState(writers(editor), tail, closed);
      state.render(node, doc, i);
      block = { text: state.written().slice(tail.length), closed: state.closed === closed ? "before" : state.closed };
      if (!kept) writtenBlocks.set(node, (kept = new Map()));
      kept.set(key, block);
    }
    parts.push(block.text);
    written += block.text.length;
    tail = (tail + block.text).slice(-TAIL);
    if (block.closed !== "before") closed = block.closed;
  }
  return parts.join("");
}
