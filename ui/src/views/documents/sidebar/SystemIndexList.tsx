// The machines' System Indexes of the space, read again every 10 s; each opens
// the System Index tab at its machine.
import { useQuery } from "@tanstack/react-query";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { listSystemIndexes } from "../../../knowledge/index";
import { formatListDate } from "../../../foundation/data";
import { openSystemIndex } from "../shared/documentTabs";
import { documentKeys } from "../shared/queries";
import { INDEX_TEXTS } from "../shared/texts";
import { IndexIcon } from "./sidebarIcons";

export const INDEX_REFRESH_MS = 10_000;

export function SystemIndexList() {
  const space = useSpaceStore((s) => s.orgId);
  const indexes = useQuery({
    queryKey: documentKeys.indexes(space),
    queryFn: () => listSystemIndexes(space),
    enabled: space !== "",
    refetchInterval: INDEX_REFRESH_MS,
  });
  const rows = indexes.data ?? [];
  return (
    <section className="system-index-list" aria-label={INDEX_TEXTS.heading}>
      <h3 className="sidebar-subheading">{INDEX_TEXTS.heading}</h3>
      {indexes.isPending ? (
        <div className="placeholder-bar" />
      ) : indexes.isError && !indexes.data ? (
        <p className="sidebar-note failed">{INDEX_TEXTS.failed(errorText(indexes.error))}</p>
      ) : rows.length === 0 ? (
        <p className="sidebar-note">{INDEX_TEXTS.empty}</p>
      ) : (
        <ul className="index-rows">
          {rows.map((r) => (
            <li key={r.id}>
              <button type="button" className="index-row" onClick={() => openSystemIndex(r.equipment_key)}>
                <IndexIcon />
                <span className="index-row-name" title={r.display_name || r.equipment_key}>
                  {r.display_name || r.equipment_key}
                </span>
                <span className="index-row-date">{formatListDate(r.updated_at)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
