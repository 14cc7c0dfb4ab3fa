// The rich editor of a note's body. Its content follows `value` only when the
// value changed from outside, never on the echo of its own last change, and
// loading a value is not a change. A press anywhere in its page puts the
// caret at the nearest place.
import { EditorContent, useEditor } from "@tiptap/react";
import { useEffect, useRef, useState, type ReactNode } from "react";

import { markdownOf } from "../loss/roundTrip";
import { prepareForRichEditor } from "../loss/prepareBody";
import { RICH_TEXTS } from "../noteTexts";
import { caretAtPress } from "./caretAtPress";
import { richEditorExtensions } from "./richEditorExtensions";
import { RichToolbar } from "./RichToolbar";
import type { SlashMenuState } from "./slashCommands";
import { SlashMenu } from "./SlashMenu";
import { useInsertImage } from "./useInsertImage";

export interface RichNoteEditorProps {
  /** The Markdown body (without front matter). */
  value: string;
  onChange: (markdown: string) => void;
  filePath: string;
  toolbarActions?: ReactNode;
  /** Takes the caret (at the end) as soon as it shows. */
  autoFocus?: boolean;
}

const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

export function RichNoteEditor({ value, onChange, filePath, toolbarActions, autoFocus = false }: RichNoteEditorProps) {
  const [menu, setMenu] = useState<SlashMenuState | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const changed = useRef(onChange);
  changed.current = onChange;
  // The value shown, and the Markdown this editor last handed out.
  const shown = useRef(value);
  const echoed = useRef<string | null>(null);

  const editor = useEditor(
    {
      extensions: richEditorExtensions(false, { notePath: filePath, onSlashMenu: setMenu }),
      content: prepareForRichEditor(value),
      editorProps: { attributes: { class: "note-prose", "aria-label": RICH_TEXTS.editorLabel(nameOf(filePath)), spellcheck: "true" } },
      onUpdate: ({ editor: e }) => {
        const markdown = markdownOf(e);
        echoed.current = markdown;
        changed.current(markdown);
      },
    },
    [filePath],
  );

  useEffect(() => {
    if (!editor || value === shown.current) return;
    shown.current = value;
    if (value === echoed.current) return;
    editor.commands.setContent(prepareForRichEditor(value), { emitUpdate: false });
  }, [editor, value]);

  // Once, when the editor first shows: its view is in the page by then.
  const focused = useRef(false);
  useEffect(() => {
    if (!editor || !autoFocus || focused.current) return;
    focused.current = true;
    editor.commands.focus("end");
  }, [editor, autoFocus]);

  const insertImage = useInsertImage(editor, filePath);
  if (!editor) return null;
  return (
    <div className="note-rich" ref={box}>
      <RichToolbar editor={editor} onImagePicked={insertImage} actions={toolbarActions} />
      <div
        className="note-rich-scroll"
        onMouseDown={(e) => {
          if (caretAtPress(editor, e.currentTarget, e)) e.preventDefault();
        }}
      >
        <EditorContent editor={editor} className="note-rich-content" />
      </div>
      {menu && <SlashMenu menu={menu} editorBox={box} />}
    </div>
  );
}
