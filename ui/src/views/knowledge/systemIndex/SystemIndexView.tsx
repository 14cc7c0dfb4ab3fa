// The System Index tab: one folded card per machine with its index and the
// areas under it. A focus request (made while the tab is open, or before it
// opened) unfolds that machine's card and scrolls to it.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";

import { errorText } from "../../../foundation/native";
import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { consumePendingIndexFocus, type IndexFocus } from "../../../knowledge/index";
import { useIndexAreas, useIndexRoots } from "./indexQueries";
import { INDEX_VIEW_TEXTS as T } from "./indexTexts";
import { MachineCard } from "./MachineCard";
import "./systemIndex.css";

/** The latest focus request: taken when the view mounts and whenever one arrives. */
function useIndexFocus(): IndexFocus | null {
  const [focus, setFocus] = useState<IndexFocus | null>(() => consumePendingIndexFocus());
  useEffect(() => {
    const take = (e: Event) => {
      const asked = (e as CustomEvent<IndexFocus>).detail;
      // Taken here, so the request does not wait for the next opening too.
      consumePendingIndexFocus();
      if (asked && typeof asked.key === "string") setFocus(asked);
    };
    window.addEventListener(PAGE_EVENTS.systemIndexFocus, take);
    return () => window.removeEventListener(PAGE_EVENTS.systemIndexFocus, take);
  }, []);
  return focus;
}

export function SystemIndexView() {
  const space = useSpaceStore((s) => s.orgId);
  const spaceKind = useSpaceStore((s) => s.spaceKind);
  const client = useQueryClient();
  const roots = useIndexRoots(space);
  const areas = useIndexAreas(space);
  const focus = useIndexFocus();
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());

  useEffect(() => {
    if (focus) setOpen((was) => new Set([...was, focus.key]));
  }, [focus]);

  const toggle = (key: string) =>
    setOpen((was) => {
      const next = new Set(was);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const refresh = useCallback(
    () => Promise.all([client.invalidateQueries({ queryKey: ["system-indexes"] }), client.invalidateQueries({ queryKey: ["knowledge-index-rows"] })]),
    [client],
  );

  return (
    <div className="index-view">
      <header className="index-view-header">
        <h2>{T.heading}</h2>
        <p className="muted">{T.lead}</p>
      </header>
      <h3 className="index-list-heading">{T.listHeading}</h3>
      {roots.isPending ? (
        <div aria-busy="true">
          <div className="placeholder-block short" />
          <div className="placeholder-block short" />
        </div>
      ) : roots.isError ? (
        <p className="index-error">{T.failed(errorText(roots.error))}</p>
      ) : roots.data.length === 0 ? (
        <p className="muted index-empty">{T.empty}</p>
      ) : (
        <div className="index-cards">
          {roots.data.map((root) => (
            <MachineCard
              key={root.id}
              root={root}
              areas={areas.data?.get(root.equipment_key) ?? []}
              space={space}
              spaceKind={spaceKind}
              open={open.has(root.equipment_key)}
              onToggle={() => toggle(root.equipment_key)}
              focusGen={focus?.key === root.equipment_key ? focus.gen : 0}
              onChanged={refresh}
            />
          ))}
        </div>
      )}
    </div>
  );
}
