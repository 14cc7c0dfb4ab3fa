// The lookups the assistant made without finding anything: counted per
// tool, the newest listed, and a way to start the list afresh.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";

import { errorText } from "../../../foundation/native";
import { clearLookupMisses, KIND_WORDS, readLookupMisses } from "../../../quality";
import { Section } from "../../settings/parts";
import { qualityKeys, useQuality } from "./qualityParts";
import { LOOKUP_TEXTS as T } from "./qualityTexts";

export function FailedLookupsSection() {
  const { space, report } = useQuality();
  const client = useQueryClient();
  const misses = useQuery({ queryKey: qualityKeys.misses(space), queryFn: () => readLookupMisses(space) });
  const [clearing, setClearing] = useState(false);
  const list = misses.data;

  async function clear() {
    setClearing(true);
    report(null);
    try {
      await clearLookupMisses(space);
      await client.invalidateQueries({ queryKey: qualityKeys.misses(space) });
    } catch (e) {
      report(errorText(e));
    } finally {
      setClearing(false);
    }
  }

  return (
    <Section title={T.title} hint={T.hint}>
      {misses.isError && <p className="quality-error">{errorText(misses.error)}</p>}
      {list && list.shown.length === 0 && <p>{T.none}</p>}
      {list && list.shown.length > 0 && (
        <>
          <p className="quality-counts">{list.counts.map((c) => T.count(c.tool, c.count)).join(", ")}</p>
          <ul className="quality-misses">
            {list.shown.map((m) => (
              <li key={m.id} title={m.message ?? undefined}>
                <span className="quality-asked">{m.asked}</span>
                <span className="muted">{T.where(m.tool, KIND_WORDS[m.kind] ?? m.kind)}</span>
              </li>
            ))}
          </ul>
          <div className="settings-actions">
            <button type="button" className="button" disabled={clearing} onClick={clear}>
              {T.clear}
            </button>
          </div>
        </>
      )}
    </Section>
  );
}
