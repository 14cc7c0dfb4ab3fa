// The evidence grid's content: the findings linked to any shown hypothesis
// (keeping their F numbers), and what each says about each hypothesis.
import type { Finding, FindingLink, ReadHypothesis } from "../../../assistant/cases";

export interface GridRow {
  /** 1 for F1. */
  number: number;
  finding: Finding;
  /** The link per hypothesis id, for the hypotheses it names. */
  cells: ReadonlyMap<string, FindingLink>;
}

export interface Grid {
  rows: GridRow[];
  /** Findings that link to none of the hypotheses. */
  unlinked: number;
}

const sameHypothesis = (link: FindingLink, h: ReadHypothesis): boolean =>
  (!!link.hypothesis_uid && link.hypothesis_uid === h.uid) || link.hypothesis.trim().toUpperCase() === h.id;

export function evidenceGrid(findings: readonly Finding[], hypotheses: readonly ReadHypothesis[]): Grid {
  const rows: GridRow[] = [];
  findings.forEach((finding, i) => {
    const cells = new Map<string, FindingLink>();
    for (const h of hypotheses) {
      const link = (finding.links ?? []).find((l) => sameHypothesis(l, h));
      if (link) cells.set(h.id, link);
    }
    if (cells.size > 0) rows.push({ number: i + 1, finding, cells });
  });
  return { rows, unlinked: findings.length - rows.length };
}
