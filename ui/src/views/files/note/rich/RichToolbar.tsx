// The rich editor's toolbar: the marks and blocks (each showing whether it is
// on at the caret), a new formula, a picture, and at the right the actions
// the note editor gives (the switch to text, versions and exports).
import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import { useRef, type ReactNode } from "react";

import { RICH_TEXTS as T } from "../noteTexts";
import {
  BoldIcon,
  BulletListIcon,
  CodeBlockIcon,
  EquationIcon,
  HeadingIcon,
  ImageIcon,
  ItalicIcon,
  NumberedListIcon,
  QuoteIcon,
} from "./richIcons";

interface ToolProps {
  label: string;
  active?: boolean;
  onPress: () => void;
  children: ReactNode;
}

function Tool({ label, active, onPress, children }: ToolProps) {
  return (
    <button
      type="button"
      className={`note-tool${active ? " active" : ""}`}
      aria-label={label}
      title={label}
      aria-pressed={active === undefined ? undefined : active}
      // The editor keeps its selection while a tool is pressed.
      onMouseDown={(e) => e.preventDefault()}
      onClick={onPress}
    >
      {children}
    </button>
  );
}

export interface RichToolbarProps {
  editor: Editor;
  onImagePicked: (file: File) => void;
  actions?: ReactNode;
}

export function RichToolbar({ editor, onImagePicked, actions }: RichToolbarProps) {
  const picker = useRef<HTMLInputElement>(null);
  const on = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      bold: e.isActive("bold"),
      italic: e.isActive("italic"),
      h1: e.isActive("heading", { level: 1 }),
      h2: e.isActive("heading", { level: 2 }),
      h3: e.isActive("heading", { level: 3 }),
      bullets: e.isActive("bulletList"),
      numbers: e.isActive("orderedList"),
      quote: e.isActive("blockquote"),
      code: e.isActive("codeBlock"),
    }),
  });
  const chain = () => editor.chain().focus();
  return (
    <div className="note-toolbar" role="toolbar" aria-label={T.toolbarLabel}>
      <div className="note-tools">
        <Tool label={T.bold} active={on.bold} onPress={() => chain().toggleBold().run()}>
          <BoldIcon />
        </Tool>
        <Tool label={T.italic} active={on.italic} onPress={() => chain().toggleItalic().run()}>
          <ItalicIcon />
        </Tool>
        <span className="note-tool-gap" />
        {([1, 2, 3] as const).map((level) => (
          <Tool key={level} label={T.heading(level)} active={on[`h${level}`]} onPress={() => chain().toggleHeading({ level }).run()}>
            <HeadingIcon level={level} />
          </Tool>
        ))}
        <span className="note-tool-gap" />
        <Tool label={T.bulletList} active={on.bullets} onPress={() => chain().toggleBulletList().run()}>
          <BulletListIcon />
        </Tool>
        <Tool label={T.numberedList} active={on.numbers} onPress={() => chain().toggleOrderedList().run()}>
          <NumberedListIcon />
        </Tool>
        <Tool label={T.quote} active={on.quote} onPress={() => chain().toggleBlockquote().run()}>
          <QuoteIcon />
        </Tool>
        <Tool label={T.codeBlock} active={on.code} onPress={() => chain().toggleCodeBlock().run()}>
          <CodeBlockIcon />
        </Tool>
        <span className="note-tool-gap" />
        <Tool label={T.equation} onPress={() => chain().insertMath().run()}>
          <EquationIcon />
        </Tool>
        <Tool label={T.image} onPress={() => picker.current?.click()}>
          <ImageIcon />
        </Tool>
        <input
          ref={picker}
          type="file"
          accept="image/*"
          hidden
          aria-label={T.image}
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = "";
            if (file) onImagePicked(file);
          }}
        />
      </div>
      {actions && <div className="note-actions">{actions}</div>}
    </div>
  );
}
