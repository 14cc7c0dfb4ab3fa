// One machine's index: a card whose header folds it, with the stale badges,
// the rename, the share or hand-over, then the root's text and each area as
// a sub-card of its own.
import { useEffect, useRef, useState } from "react";

import type { SpaceKind } from "../../../foundation/stores/spaceStore";
import type { PresentedIndexRow } from "../../../knowledge/index";
import { areaSlugOfRow } from "../../../knowledge/index/indexRows";
import { formatDate } from "../../../foundation/data";
import { openHandOver, openShareMachine } from "../../invitations";
import { IndexRowContent } from "./IndexRowContent";
import { INDEX_VIEW_TEXTS as T } from "./indexTexts";
import { MachineRename } from "./MachineRename";

const Fold = ({ open }: { open: boolean }) => (
  <span className="index-fold" aria-hidden="true">
    {open ? "▾" : "▸"}
  </span>
);

function AreaCard({ area, space, onChanged }: { area: PresentedIndexRow; space: string; onChanged: () => Promise<unknown> }) {
  const [open, setOpen] = useState(false);
  const slug = areaSlugOfRow(area);
  const title = area.title || slug;
  return (
    <section className="index-area" aria-label={title}>
      <button type="button" className="index-area-header" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Fold open={open} />
        <span className="index-area-title">{title}</span>
        {area.stale === 1 && (
          <span className="index-badge stale" title={T.staleTip}>
            {T.areaStale}
          </span>
        )}
        <span className="index-area-key">{T.areaKey(slug)}</span>
      </button>
      {open && <IndexRowContent row={area} space={space} title={title} onChanged={onChanged} />}
    </section>
  );
}

export interface MachineCardProps {
  root: PresentedIndexRow;
  areas: readonly PresentedIndexRow[];
  space: string;
  spaceKind: SpaceKind;
  open: boolean;
  onToggle: () => void;
  /** Bumped by every focus request for this machine: the card scrolls into view. */
  focusGen: number;
  onChanged: () => Promise<unknown>;
}

export function MachineCard({ root, areas, space, spaceKind, open, onToggle, focusGen, onChanged }: MachineCardProps) {
  const [renaming, setRenaming] = useState(false);
  const [renameError, setRenameError] = useState<string | null>(null);
  const card = useRef<HTMLElement>(null);
  const name = root.display_name || root.title || root.equipment_key;
  const staleAreas = areas.filter((a) => a.stale === 1).length;

  useEffect(() => {
    if (focusGen > 0) card.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });
  }, [focusGen]);

  const machine = { equipmentKey: root.equipment_key, name };
  return (
    <section ref={card} className={`index-card${open ? " open" : ""}`} aria-label={name}>
      <div className="index-card-header">
        <button type="button" className="index-card-toggle" aria-expanded={open} onClick={onToggle}>
          <Fold open={open} />
          <span className="index-card-name">{name}</span>
          {root.stale === 1 && (
            <span className="index-badge stale" title={T.staleTip}>
              {T.rootStale}
            </span>
          )}
          {!open && staleAreas > 0 && (
            <span className="index-badge stale" title={T.staleTip}>
              {T.areasStale(staleAreas)}
            </span>
          )}
          <span className="index-card-facts">
            {areas.length > 0 ? T.areaCount(areas.length) : ""}
            {T.version(root.version, formatDate(root.updated_at))}
          </span>
        </button>
        <div className="index-card-tools">
          {!renaming && (
            <button type="button" className="index-button" title={T.renameTip} onClick={() => setRenaming(true)}>
              {T.rename}
            </button>
          )}
          {spaceKind === "personal" ? (
            <button type="button" className="index-button" title={T.shareTip} onClick={() => openShareMachine(machine)}>
              {T.share}
            </button>
          ) : (
            <button type="button" className="index-button" onClick={() => openHandOver({ kind: "machine", ...machine })}>
              {T.handOver}
            </button>
          )}
        </div>
      </div>
      {renaming && <MachineRename space={space} equipmentKey={root.equipment_key} name={name} onClose={() => setRenaming(false)} onError={setRenameError} />}
      {renameError && <p className="index-error">{renameError}</p>}
      {open && (
        <div className="index-card-body">
          <IndexRowContent row={root} space={space} title={name} onChanged={onChanged} />
          {areas.map((a) => (
            <AreaCard key={a.id} area={a} space={space} onChanged={onChanged} />
          ))}
        </div>
      )}
    </section>
  );
}
