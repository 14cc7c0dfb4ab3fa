// The Troubleshoot section: the space's cases under a filter, in the groups
// "Follow up", "Open" and "Resolved" (folded until opened), and the way to
// what was deleted lately (the space switcher's recently-deleted view).
import { useState } from "react";

import type { CaseSummary } from "../../../assistant/cases";
import { failureMessage } from "../../../foundation/data";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSwitcherStore } from "../../spaces";
import { FoldIcon } from "../caseIcons";
import { useCaseList } from "../caseQueries";
import { LIST_TEXTS } from "../caseTexts";
import { CaseRow } from "./CaseRow";
import { groupCases } from "./grouping";
import "../cases.css";

function Group({ heading, cases, now, folded, onFold }: { heading: string; cases: CaseSummary[]; now: Date; folded?: boolean; onFold?: () => void }) {
  const active = useInvestigationStore((s) => s.activeInvestigationId);
  if (cases.length === 0) return null;
  return (
    <section className="case-group" aria-label={heading}>
      {onFold ? (
        <button className="case-group-heading foldable" aria-expanded={!folded} onClick={onFold}>
          <FoldIcon open={!folded} />
          {heading}
        </button>
      ) : (
        <h3 className="case-group-heading">{heading}</h3>
      )}
      {!folded && (
        <ul className="case-rows">
          {cases.map((c) => (
            <CaseRow key={c.id} summary={c} active={c.id === active} now={now} />
          ))}
        </ul>
      )}
    </section>
  );
}

function Body({ cases, filter }: { cases: CaseSummary[]; filter: string }) {
  const [resolvedOpen, setResolvedOpen] = useState(false);
  if (cases.length === 0) return <p className="case-list-note">{LIST_TEXTS.none}</p>;
  const now = new Date();
  const groups = groupCases(cases, filter, now);
  if (groups.followUp.length + groups.open.length + groups.resolved.length === 0)
    return <p className="case-list-note">{LIST_TEXTS.noMatch(filter.trim())}</p>;
  return (
    <>
      <Group heading={LIST_TEXTS.followUp(groups.followUp.length)} cases={groups.followUp} now={now} />
      <Group heading={LIST_TEXTS.open(groups.open.length)} cases={groups.open} now={now} />
      <Group
        heading={LIST_TEXTS.resolved(groups.resolved.length)}
        cases={groups.resolved}
        now={now}
        folded={!resolvedOpen}
        onFold={() => setResolvedOpen((open) => !open)}
      />
    </>
  );
}

export function CaseList() {
  const space = useSpaceStore((s) => s.orgId);
  const list = useCaseList(space);
  const [filter, setFilter] = useState("");
  return (
    <div className="case-list">
      <input
        className="case-filter"
        type="search"
        placeholder={LIST_TEXTS.filter}
        aria-label={LIST_TEXTS.filter}
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
      />
      <div className="case-list-body">
        {list.isPending ? (
          <p className="case-list-note">{LIST_TEXTS.loading}</p>
        ) : list.isError && !list.data ? (
          <p className="case-list-note failed">{LIST_TEXTS.failed(failureMessage(list.error))}</p>
        ) : (
          <Body cases={list.data ?? []} filter={filter} />
        )}
      </div>
      <footer className="case-list-footer">
        <button className="case-link-button" onClick={() => useSwitcherStore.getState().openSwitcher({ kind: "deleted" })}>
          {LIST_TEXTS.recentlyDeleted}
        </button>
      </footer>
    </div>
  );
}
