// @vitest-environment jsdom
// Writing a note back to Markdown from the rich editor, as every keystroke
// does, at several lengths up to 120,000 characters (the largest note the
// rich editor takes): the whole note written afresh (a document none of whose
// blocks was written before), and the note written again after one more typed
// character. The baseline is the editor library's own writer, which every
// keystroke ran before: its time grows with the square of the note's length,
// the writer's with the length.
import { Editor } from "@tiptap/core";
import type { Node as ProseNode } from "@tiptap/pm/model";
import { bench, describe } from "vitest";

import { prepareForRichEditor } from "../src/views/files/note/loss/prepareBody";
import { writeNoteMarkdown } from "../src/views/files/note/rich/markdownWriter";
import { richEditorExtensions } from "../src/views/files/note/rich/richEditorExtensions";
import { serviceNote } from "../src/views/files/note/testing/serviceNotes";

type LibraryStorage = { markdown: { serializer: { serialize(doc: ProseNode): string } } };
const RUNS = 32;

for (const length of [15_000, 30_000, 60_000, 120_000]) {
  const editor = new Editor({ extensions: richEditorExtensions(true), content: prepareForRichEditor(serviceNote(0, length)) });
  const library = (doc: ProseNode) => (editor.storage as unknown as LibraryStorage).markdown.serializer.serialize(doc);
  const json = editor.state.doc.toJSON();
  // Documents of fresh blocks, and the note after each of a run of keystrokes in its middle.
  const fresh = Array.from({ length: RUNS }, () => editor.schema.nodeFromJSON(json));
  const typed: ProseNode[] = [];
  let state = editor.state;
  const middle = Math.floor(state.doc.content.size / 2);
  for (let i = 0; i < RUNS + 1; i++) {
    state = state.apply(state.tr.insertText(i % 2 ? "x" : "y", middle + i));
    typed.push(state.doc);
  }
  writeNoteMarkdown(editor, typed[0]);
  let next = 0;
  const runs = { iterations: RUNS - 2, time: 0, warmupIterations: 2, warmupTime: 0 };
  const few = { ...runs, iterations: length > 60_000 ? 5 : 10 };

  describe(`a ${length.toLocaleString("en")}-character note written afresh`, () => {
    bench("writeNoteMarkdown", () => void writeNoteMarkdown(editor, fresh[next++ % RUNS]), runs);
    bench("baseline: the library's writer", () => void library(fresh[0]), few);
  });

  describe(`a ${length.toLocaleString("en")}-character note written after one more typed character`, () => {
    let at = 1;
    bench("writeNoteMarkdown", () => void writeNoteMarkdown(editor, typed[at++ % typed.length]), runs);
    bench("baseline: the library's writer", () => void library(typed[1]), few);
  });
}
