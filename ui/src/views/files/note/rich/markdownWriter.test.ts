// @vitest-environment jsdom
// The note's Markdown as the writer makes it is the editor library's own, for
// every kind of block and for blocks beside each other in every way, also after
// edits that leave most blocks as they were; and an edit writes again only the
// block it changed.
import { Editor } from "@tiptap/core";
import { afterEach, describe, expect, it, vi } from "vitest";

import { prepareForRichEditor } from "../loss/prepareBody";
import { serviceNote } from "../testing/serviceNotes";
import { writeNoteMarkdown } from "./markdownWriter";
import { richEditorExtensions } from "./richEditorExtensions";

type Writer = (...args: unknown[]) => void;
type LibraryStorage = { markdown: { getMarkdown(): string; serializer: { nodes: Record<string, Writer> } } };
const library = (editor: Editor) => (editor.storage as unknown as LibraryStorage).markdown.getMarkdown();

let editors: Editor[] = [];
const editorOf = (markdown: string) => {
  const editor = new Editor({ extensions: richEditorExtensions(true), content: prepareForRichEditor(markdown) });
  editors.push(editor);
  return editor;
};
afterEach(() => {
  editors.forEach((e) => e.destroy());
  editors = [];
});

const notes: [string, string][] = [
  ["an empty note", ""],
  ["bold at the very start, and again after it", "**Pump** down **  slow ** and *fast*\n\nThen **again**.\n"],
  ["delimiters beside blanks and punctuation", "a** b **c ~~ gone~~ *x *, _y_\n\n***both*** and **a*b*c**\n"],
  ["ordered lists side by side", "1. one\n2. two\n\n\n1) three\n\n1. four\n"],
  ["bullet lists side by side, tight and loose", "- a\n- b\n\n\n* c\n\n  d\n\n* e\n"],
  ["nested lists and quotes", "- a\n  - b\n    > q **x**\n- c\n\n> quote\n>\n> - in\n"],
  ["task lists", "- [ ] check the O-ring\n- [x] log it\n  - [ ] nested\n"],
  ["empty paragraphs between blocks", "# Title\n\n<p></p>\n\n<p></p>\n\ntext\n"],
  ["code, rules and html", "```sh\npumpdown --target 5e-7\n```\n\n---\n\n<div>raw</div>\n\nafter\n"],
  ["pictures, links and citations", "![seal](.attachments/seal.png)\n\nSee [the manual](../m.pdf) [Source: p. 4] [[Gate valve]] ![x](y)\n"],
  ["a table and a table that is html", "| a | b |\n| --- | --- |\n| **1** | 2 |\n\n<table><tr><td colspan=2>x</td></tr></table>\n"],
  ["formulas", "Area $\\pi r^2$ here and $$E = mc^2$$.\n\n$$\n\\frac{a}{b}\n$$\n"],
  ["one long list with marks", Array.from({ length: 150 }, (_, i) => `- item **${i}** and *more* ~~x~~\n`).join("")],
  ["one long paragraph with marks", Array.from({ length: 150 }, (_, i) => `word **${i}** and *more* `).join("") + "\n"],
  ["a service note", serviceNote(1, 10_000)],
];

describe("the written note", () => {
  it.each(notes)("is the library's own for %s", (_case, markdown) => {
    const editor = editorOf(markdown);
    expect(writeNoteMarkdown(editor)).toBe(library(editor));
  });

  it.each(notes)("is the library's own after edits in %s", (_case, markdown) => {
    const editor = editorOf(markdown);
    writeNoteMarkdown(editor);
    const size = editor.state.doc.content.size;
    for (const at of [1, Math.floor(size / 2), size - 1]) {
      editor.commands.setTextSelection(Math.max(1, Math.min(at, editor.state.doc.content.size - 1)));
      editor.commands.insertContent("x **y** ");
      expect(writeNoteMarkdown(editor)).toBe(library(editor));
    }
    editor.commands.setTextSelection(1);
    editor.commands.toggleOrderedList();
    expect(writeNoteMarkdown(editor)).toBe(library(editor));
    editor.commands.deleteRange({ from: 0, to: Math.min(4, editor.state.doc.content.size) });
    expect(writeNoteMarkdown(editor)).toBe(library(editor));
  });

  it("writes again only the block an edit changed", () => {
    const editor = editorOf("# A\n\none\n\ntwo\n\nthree\n");
    const serializer = (editor.storage as unknown as LibraryStorage).markdown.serializer;
    const nodes = serializer.nodes;
    const paragraphs = vi.fn(nodes.paragraph);
    vi.spyOn(serializer, "nodes", "get").mockReturnValue({ ...nodes, paragraph: paragraphs });
    writeNoteMarkdown(editor);
    expect(paragraphs).toHaveBeenCalledTimes(3);
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.commands.insertContent("!");
    expect(writeNoteMarkdown(editor)).toBe("# A\n\none\n\ntwo\n\nthree!");
    expect(paragraphs).toHaveBeenCalledTimes(4);
    expect(writeNoteMarkdown(editor)).toBe(library(editor));
  });
});
