// The properties of what the active tab shows: the panel its feature mounted
// for the tab's kind (frameSlots), else nothing selected. Brought over the
// view in a narrow stage, it folds again on Escape or a press outside it (the
// switch that brought it does so itself), the focus back at the switch when
// it was inside.
import { useEffect, useRef } from "react";

import { useTabStore } from "../../stores/tabStore";
import { propertyPanelOf } from "./frameSlots";

const SWITCH = ".inspector-toggle";

export function PropertyPanel({ onFold }: { onFold?: () => void }) {
  const type = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.type);
  const Panel = propertyPanelOf(type);
  const box = useRef<HTMLElement>(null);
  const fold = useRef(onFold);
  fold.current = onFold;
  const over = onFold !== undefined;

  useEffect(() => {
    if (!over) return;
    const panel = box.current;
    const done = () => {
      const hadFocus = !!panel && panel.contains(document.activeElement);
      fold.current?.();
      if (hadFocus) panel?.closest(".main-stage")?.querySelector<HTMLElement>(SWITCH)?.focus();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      e.preventDefault();
      done();
    };
    const press = (e: PointerEvent) => {
      const target = e.target as Element | null;
      if (!panel || !target || panel.contains(target) || target.closest(SWITCH)) return;
      done();
    };
    document.addEventListener("keydown", key);
    document.addEventListener("pointerdown", press, true);
    return () => {
      document.removeEventListener("keydown", key);
      document.removeEventListener("pointerdown", press, true);
    };
  }, [over]);

  return (
    <aside className={over ? "property-panel over" : "property-panel"} aria-label="Properties panel" ref={box}>
      <h2 className="panel-heading">Properties</h2>
      {Panel ? <Panel /> : <p className="muted">No selection</p>}
    </aside>
  );
}
