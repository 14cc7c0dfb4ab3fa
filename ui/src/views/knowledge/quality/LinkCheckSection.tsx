// The link check: what today's link rules would change, each change ticked
// or not, applied together.
import { useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { refreshGraph } from "../../../foundation/data";
import { applyLinkChanges, checkLinks, linksChangedText, SHOWN_PROPOSALS, type LinkChange } from "../../../quality";
import { Section } from "../../settings/parts";
import { TickList, useQuality } from "./qualityParts";
import { LINK_TEXTS as T } from "./qualityTexts";

const describe = (c: LinkChange) => (c.now === "none" ? T.removal(c.from, c.relation, c.to) : T.change(c.from, c.relation, c.to, c.now, c.reverse));

export function LinkCheckSection() {
  const { space, userId, report } = useQuality();
  const [proposals, setProposals] = useState<LinkChange[] | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [checking, setChecking] = useState(false);
  /** The progress of the changes being applied; null when none are. */
  const [applying, setApplying] = useState<string | null>(null);
  const busy = checking || applying !== null;
  const shown = proposals?.slice(0, SHOWN_PROPOSALS) ?? [];

  async function check() {
    setChecking(true);
    report(null);
    try {
      const found = await checkLinks(space);
      setProposals(found);
      setTicked(new Set(found.slice(0, SHOWN_PROPOSALS).filter((c) => c.suggested).map((c) => c.linkId)));
    } catch (e) {
      report(errorText(e));
    } finally {
      setChecking(false);
    }
  }

  async function apply() {
    const chosen = shown.filter((c) => ticked.has(c.linkId));
    setApplying("");
    report(null);
    try {
      const done = await applyLinkChanges(space, chosen, userId || null, setApplying);
      if (done.failures.length > 0) report(done.failures.join(" "));
      toast.success(linksChangedText(done.changed));
      refreshGraph();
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

  const count = shown.filter((c) => ticked.has(c.linkId)).length;

  return (
    <Section title={T.title} hint={T.hint}>
      <div className="settings-actions">
        <button type="button" className="button" disabled={busy} onClick={check}>
          {checking ? T.checking : proposals === null ? T.check : T.again}
        </button>
        {shown.length > 0 && (
          <button type="button" className="button primary" disabled={busy || count === 0} onClick={apply}>
            {applying || T.apply(count)}
          </button>
        )}
      </div>
      {proposals !== null && proposals.length === 0 && <p>{T.none}</p>}
      {proposals !== null && proposals.length > SHOWN_PROPOSALS && <p className="muted">{T.more(proposals.length)}</p>}
      {shown.length > 0 && (
        <TickList
          rows={shown}
          ticked={ticked}
          onTick={tick}
          keyOf={(c) => c.linkId}
          render={(c) => (
            <>
              <span className="quality-tick-text">{describe(c)}</span>
              <span className="muted quality-tick-why">{T.because(c.reason, c.suggested)}</span>
            </>
          )}
        />
      )}
    </Section>
  );
}
