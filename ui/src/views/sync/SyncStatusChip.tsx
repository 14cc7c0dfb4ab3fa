// The footer's sync chip: how the current space's sync stands, a dot when
// another space needs the user, and the panel on a click. A click outside the
// chip and its panel, or Escape, closes the panel; a question asked over it
// takes Escape and its clicks first.
import { useEffect, useRef, useState } from "react";

import { useSyncStore } from "../../foundation/stores/syncStore";
import { hasModalLayer } from "../common/modalLayers";
import { formatAgo } from "../../foundation/data/conventions/ago";
import { SyncIcon, WarningIcon } from "./icons";
import { SyncPanel } from "./panel/SyncPanel";
import { CHIP_TIP, OTHER_SPACE_DOT } from "./syncTexts";
import { chipText, needsAttention, useSpaceSync } from "./useSpaceSync";
import "./sync.css";

export function SyncStatusChip() {
  const { space, status } = useSpaceSync();
  const runningHere = useSyncStore((s) => s.running && s.runningSpace === space);
  const otherNeedsYou = useSyncStore((s) => Object.values(s.statuses).some((o) => o.space_id !== space && needsAttention(o)));
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (hasModalLayer() || box.current?.contains(e.target as Node)) return;
      setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !hasModalLayer()) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onDown);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const warn = needsAttention(status);
  const syncing = status?.state === "syncing" || runningHere;
  return (
    <div className="sync-chip-box" ref={box}>
      <button
        className={warn ? "sync-chip warn" : "sync-chip"}
        title={CHIP_TIP}
        aria-expanded={open}
        aria-haspopup="dialog"
        onClick={() => setOpen(!open)}
      >
        {warn ? <WarningIcon /> : <SyncIcon spinning={syncing} />}
        <span className="sync-chip-text">{chipText(status, (t) => formatAgo(t))}</span>
        {otherNeedsYou && <span className="sync-chip-dot" role="img" aria-label={OTHER_SPACE_DOT} title={OTHER_SPACE_DOT} />}
      </button>
      {open && <SyncPanel onClose={() => setOpen(false)} />}
    </div>
  );
}
