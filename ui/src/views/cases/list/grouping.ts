// The Troubleshoot list's groups: concluded cases whose fix is due a
// follow-up, the open cases, and the other concluded ones; each in the list's
// order (newest change first), after the filter.
import { fixFollowUpDue, type CaseSummary } from "../../../assistant/cases";

export interface CaseGroups {
  followUp: CaseSummary[];
  open: CaseSummary[];
  resolved: CaseSummary[];
}

/** Whether the case's title or leading hypothesis holds the filter, in any letter case. */
export function matchesFilter(c: CaseSummary, filter: string): boolean {
  const wanted = filter.trim().toLowerCase();
  if (wanted === "") return true;
  return c.title.toLowerCase().includes(wanted) || (c.leadingHypothesis ?? "").toLowerCase().includes(wanted);
}

export function groupCases(cases: readonly CaseSummary[], filter: string, now: Date): CaseGroups {
  const groups: CaseGroups = { followUp: [], open: [], resolved: [] };
  for (const c of cases) {
    if (!matchesFilter(c, filter)) continue;
    if (c.status === "active") groups.open.push(c);
    else if (fixFollowUpDue(c, now)) groups.followUp.push(c);
    else groups.resolved.push(c);
  }
  return groups;
}
