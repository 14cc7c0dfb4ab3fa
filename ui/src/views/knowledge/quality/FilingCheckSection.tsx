// The filing check: nodes filed where their kind does not belong, each
// ticked or not, unfiled together.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { queryKeys } from "../../../foundation/data";
import { checkFilings, nodesUnfiledText, SHOWN_PROPOSALS, unfileNodes, type MisfiledNode } from "../../../quality";
import { Section } from "../../settings/parts";
import { TickList, useQuality } from "./qualityParts";
import { FILING_TEXTS as T } from "./qualityTexts";

export function FilingCheckSection() {
  const { space, report } = useQuality();
  const client = useQueryClient();
  const [found, setFound] = useState<MisfiledNode[] | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [checking, setChecking] = useState(false);
  /** The progress of the changes being applied; null when none are. */
  const [applying, setApplying] = useState<string | null>(null);
  const busy = checking || applying !== null;
  const shown = found?.slice(0, SHOWN_PROPOSALS) ?? [];

  async function check() {
    setChecking(true);
    report(null);
    try {
      const misfiled = await checkFilings(space);
      setFound(misfiled);
      setTicked(new Set(misfiled.slice(0, SHOWN_PROPOSALS).filter((m) => !m.byUser).map((m) => m.nodeId)));
    } catch (e) {
      report(errorText(e));
    } finally {
      setChecking(false);
    }
  }

  async function unfile() {
    const chosen = shown.filter((m) => ticked.has(m.nodeId)).map((m) => m.nodeId);
    setApplying("");
    report(null);
    try {
      const done = await unfileNodes(space, chosen, setApplying);
      if (done.failures.length > 0) report(done.failures.join(" "));
      toast.success(nodesUnfiledText(done.unfiled));
      await client.invalidateQueries({ queryKey: queryKeys.kbNodes.all });
    } catch (e) {
      report(errorText(e));
    }
    setApplying(null);
    await check();
  }

  const tick = (key: string, on: boolean) =>
    setTicked((was) => {
      const next = new Set(was);
      if (on) next.add(key);
      else next.delete(key);
      return next;
    });
  const count = shown.filter((m) => ticked.has(m.nodeId)).length;

  return (
    <Section title={T.title} hint={T.hint}>
      <div className="settings-actions">
        <button type="button" className="button" disabled={busy} onClick={check}>
          {checking ? T.checking : found === null ? T.check : T.again}
        </button>
        {shown.length > 0 && (
          <button type="button" className="button primary" disabled={busy || count === 0} onClick={unfile}>
            {applying || T.unfile(count)}
          </button>
        )}
      </div>
      {found !== null && found.length === 0 && <p>{T.none}</p>}
      {found !== null && found.length > SHOWN_PROPOSALS && <p className="muted">{T.more(found.length)}</p>}
      {shown.length > 0 && (
        <TickList
          rows={shown}
          ticked={ticked}
          onTick={tick}
          keyOf={(m) => m.nodeId}
          render={(m) => (
            <>
              <span className="quality-tick-text">{T.row(m.title, m.nodeType, m.area)}</span>
              <span className="muted quality-tick-why">{T.because(m.reason, m.byUser)}</span>
            </>
          )}
        />
      )}
    </Section>
  );
}
