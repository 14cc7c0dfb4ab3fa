// The rich editor's schema and its Markdown: the starter set with six heading
// levels and the note's text writer, tables, links, task lists, formulas and
// pictures, read and written through markdown-it and prosemirror-markdown.
// Headless (for the loss check) it leaves out what only a person at the
// editor needs: the formula and picture views, the placeholder and the menu.
import type { AnyExtension } from "@tiptap/core";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import Placeholder from "@tiptap/extension-placeholder";
import StarterKit from "@tiptap/starter-kit";
import { Markdown } from "tiptap-markdown";

import { RICH_TEXTS } from "../noteTexts";
import { MathInline } from "./mathInline";
import { mathNodeView } from "./mathNodeView";
import { NoteImage, NoteImageWithView } from "./noteImage";
import { NoteLink } from "./noteLink";
import { NoteTaskItem, NoteTaskList } from "./noteTaskList";
import { NoteText } from "./noteText";
import { SlashCommands, type SlashMenuState } from "./slashCommands";

export interface InteractiveParts {
  /** The note being edited: its pictures are read relative to its folder. */
  notePath: string;
  onSlashMenu: (menu: SlashMenuState | null) => void;
}

const base = (): AnyExtension[] => [
  StarterKit.configure({ heading: { levels: [1, 2, 3, 4, 5, 6] }, text: false, link: false, underline: false }),
  NoteText,
  Table.configure({ resizable: false }),
  TableRow,
  TableHeader,
  TableCell,
  NoteLink,
  NoteTaskList,
  NoteTaskItem,
  Markdown.configure({
    html: true,
    tightLists: true,
    bulletListMarker: "-",
    linkify: false,
    breaks: false,
    transformPastedText: true,
    transformCopiedText: true,
  }),
];

export function richEditorExtensions(headless: true): AnyExtension[];
export function richEditorExtensions(headless: false, parts: InteractiveParts): AnyExtension[];
export function richEditorExtensions(headless: boolean, parts?: InteractiveParts): AnyExtension[] {
  if (headless || !parts) return [...base(), MathInline, NoteImage];
  return [
    ...base(),
    MathInline.extend({ addNodeView: () => mathNodeView }),
    NoteImageWithView({ notePath: parts.notePath }),
    Placeholder.configure({ placeholder: RICH_TEXTS.placeholder }),
    SlashCommands.configure({ onMenu: parts.onSlashMenu }),
  ];
}
