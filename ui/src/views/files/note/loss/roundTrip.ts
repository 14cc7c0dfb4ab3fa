// A Markdown body through a headless rich editor and back: what the rich
// editor would write for it.
import { Editor } from "@tiptap/core";

import { writeNoteMarkdown } from "../rich/markdownWriter";
import { richEditorExtensions } from "../rich/richEditorExtensions";

/** The editor's Markdown of its document, ending with one line break as text files do. */
export function markdownOf(editor: Editor): string {
  const markdown = writeNoteMarkdown(editor);
  return markdown === "" ? "" : markdown.replace(/\n*$/, "\n");
}

export function richRoundTrip(preparedBody: string): string {
  const editor = new Editor({ extensions: richEditorExtensions(true), content: preparedBody });
  try {
    return markdownOf(editor);
  } finally {
    editor.destroy();
  }
}
