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
export const MENU_RIGHT_MARGIN = 240;

/** Where the menu goes: below the caret, or above it when there is no room below; never near the right edge. */
export function slashMenuPlace(
  caret: { left: number; top: number; bottom: number },
  menuHeight: number,
  window: { width: number; height: number },
): { left: number; top: number } {
  const below = caret.bottom + MENU_GAP;
  const top = below + menuHeight > window.height ? Math.max(0, caret.top - MENU_GAP - menuHeight) : below;
  return { left: Math.max(0, Math.min(caret.left, window.width - MENU_RIGHT_MARGIN)), top };
}
