// The commands of the slash menu, filtered by what is typed after the "/".
import type { Editor, Range } from "@tiptap/core";

export interface SlashItem {
  title: string;
  hint?: string;
  run: (editor: Editor, range: Range) => void;
}

export const SLASH_MENU_LIMIT = 10;

const after = (editor: Editor, range: Range) => editor.chain().focus().deleteRange(range);

export const SLASH_ITEMS: readonly SlashItem[] = [
  { title: "Text", run: (e, r) => after(e, r).setParagraph().run() },
  { title: "Heading 1", hint: "H1", run: (e, r) => after(e, r).setHeading({ level: 1 }).run() },
  { title: "Heading 2", hint: "H2", run: (e, r) => after(e, r).setHeading({ level: 2 }).run() },
  { title: "Heading 3", hint: "H3", run: (e, r) => after(e, r).setHeading({ level: 3 }).run() },
  { title: "Bullet List", run: (e, r) => after(e, r).toggleBulletList().run() },
  { title: "Numbered List", run: (e, r) => after(e, r).toggleOrderedList().run() },
  { title: "Quote", run: (e, r) => after(e, r).toggleBlockquote().run() },
  { title: "Code Block", run: (e, r) => after(e, r).toggleCodeBlock().run() },
  { title: "Divider", run: (e, r) => after(e, r).setHorizontalRule().run() },
];

export function slashItemsFor(query: string, items: readonly SlashItem[] = SLASH_ITEMS): SlashItem[] {
  const wanted = query.toLowerCase();
  return items.filter((item) => item.title.toLowerCase().includes(wanted)).slice(0, SLASH_MENU_LIMIT);
}

/** The next highlighted entry, round the list's ends. */
export const stepChoice = (at: number, step: 1 | -1, count: number) => (count === 0 ? 0 : (at + step + count) % count);

export const MENU_GAP = 6;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Where the menu goes, in window coordinates: its left edge at the caret and
 * its top 6 px below the caret's line, or its bottom 6 px above the line when
 * there is no room below; always inside the editor's bounds.
 */
export function slashMenuPlace(
  caret: { left: number; top: number; bottom: number },
  menu: { width: number; height: number },
  bounds: Box,
): { left: number; top: number } {
  const below = caret.bottom + MENU_GAP;
  const above = caret.top - MENU_GAP - menu.height;
  let top = below;
  if (below + menu.height > bounds.bottom) {
    // No room below: above when it fits there, else on the side with more room, held inside.
    top = above >= bounds.top || caret.top - bounds.top > bounds.bottom - caret.bottom ? above : below;
    top = Math.max(bounds.top, Math.min(top, bounds.bottom - menu.height));
  }
  const left = Math.max(bounds.left, Math.min(caret.left, bounds.right - menu.width));
  return { left, top };
}
