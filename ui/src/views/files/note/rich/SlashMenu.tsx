// The slash menu's list, placed by the caret: below it, above when there is
// no room below, and never near the window's right edge.
import { useLayoutEffect, useRef, useState } from "react";

import { RICH_TEXTS } from "../noteTexts";
import type { SlashMenuState } from "./slashCommands";
import { slashMenuPlace } from "./slashItems";

export function SlashMenu({ menu }: { menu: SlashMenuState }) {
  const list = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => setHeight(list.current?.offsetHeight ?? 0), [menu.items.length]);
  if (!menu.caret || menu.items.length === 0) return null;
  const place = slashMenuPlace(menu.caret, height, { width: window.innerWidth, height: window.innerHeight });
  return (
    <div ref={list} className="note-slash-menu" role="listbox" aria-label={RICH_TEXTS.commandsLabel} style={{ left: place.left, top: place.top }}>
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
