// The slash menu's list, placed at the caret: below its line, above when
// there is no room below, and always inside the editor. The list is drawn
// inside the editor's box, since the stage it sits in is moved by transforms
// and a fixed position would be taken from the stage, not the window.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";

import { RICH_TEXTS } from "../noteTexts";
import type { SlashMenuState } from "./slashCommands";
import { slashMenuPlace } from "./slashItems";

const MENU_MAX_HEIGHT = 320;

export function SlashMenu({ menu, editorBox }: { menu: SlashMenuState; editorBox: RefObject<HTMLElement | null> }) {
  const list = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number; maxHeight: number } | null>(null);
  const caret = menu.caret;
  useLayoutEffect(() => {
    const box = editorBox.current?.getBoundingClientRect();
    const el = list.current;
    if (!caret || !box || !el) return;
    const maxHeight = Math.min(MENU_MAX_HEIGHT, Math.max(0, box.height - 8));
    // Its whole height with the borders (the box is sized border and all).
    const size = { width: el.offsetWidth, height: Math.min(el.scrollHeight + el.offsetHeight - el.clientHeight, maxHeight) };
    const at = slashMenuPlace(caret, size, { left: box.left + 4, top: box.top + 4, right: box.right - 4, bottom: box.bottom - 4 });
    setPlace({ left: at.left - box.left, top: at.top - box.top, maxHeight });
  }, [caret, menu.items.length, editorBox]);
  if (!caret || menu.items.length === 0) return null;
  return (
    <div
      ref={list}
      className="note-slash-menu"
      role="listbox"
      aria-label={RICH_TEXTS.commandsLabel}
      style={place ? { left: place.left, top: place.top, maxHeight: place.maxHeight } : { left: 0, top: 0, visibility: "hidden" }}
    >
      {menu.items.map((item, i) => (
        <button
          key={item.title}
          type="button"
          role="option"
          aria-selected={i === menu.chosen}
          className={i === menu.chosen ? "chosen" : undefined}
          onMouseDown={(e) => {
            e.preventDefault();
            menu.choose(item);
          }}
        >
          <span>{item.title}</span>
          {item.hint && <span className="note-slash-hint">{item.hint}</span>}
        </button>
      ))}
    </div>
  );
}
