// A Markdown body through a headless rich editor and back: what the rich
// editor would write for it.
import { Editor } from "@tiptap/core";

import { richEditorExtensions } from "../rich/richEditorExtensions";

type MarkdownEditor = Editor & { storage: { markdown: { getMarkdown(): string } } };

/** The editor's Markdown of its document, ending with one line break as text files do. */
export function markdownOf(editor: Editor): string {
  const markdown = (editor as MarkdownEditor).storage.markdown.getMarkdown();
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
