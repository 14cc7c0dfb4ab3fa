// The case tab: the title line, where the case stands, its header, the
// questions it has for the user (a fix follow-up, a critique, going stale),
// and its sections in the workflow's order. While the tab shows a case of the
// current space, that case is the active one.
import { useEffect, useState } from "react";

import { fixFollowUpDue, staleDays, type Investigation } from "../../../assistant/cases";
import { failureMessage, isPersonalSpace } from "../../../foundation/data";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useCurrentProfile } from "../../../workflow/currentProfile";
import { useCase, useCaseChildren } from "../caseQueries";
import { mountedCaseHandOverDialog, type CaseHandOver } from "../caseSlots";
import { VIEW_TEXTS } from "../caseTexts";
import { useMemberNames } from "../memberNames";
import { CaseSections } from "../sections/CaseSections";
import type { People } from "../sections/sectionProps";
import { CaseHeaderEditor } from "./CaseHeaderEditor";
import { CaseStatusLine, isSolved, SolvedNote } from "./CaseStatus";
import { CaseTitleLine } from "./CaseTitleLine";
import { CritiquePanel } from "./CritiquePanel";
import { EditFailure, EditGuard } from "./editGuard";
import { FollowUpQuestion } from "./FollowUpQuestion";
import { StalePrompt } from "./StalePrompt";
import "../cases.css";

/** Whether the case belongs to the space: a case without a space is the personal space's. */
export const inSpace = (c: Pick<Investigation, "orgId">, space: string): boolean => c.orgId === space || (c.orgId === "" && isPersonalSpace(space));

function Note({ text, failed }: { text: string; failed?: boolean }) {
  return (
    <div className="case-view-note">
      <p className={failed ? "failed" : "muted"}>{text}</p>
    </div>
  );
}

/** Holds the case as the active one while shown, and lets it go after. */
function useActiveWhileShown(id: string | null): void {
  useEffect(() => {
    if (!id) return;
    // A case the assistant just made active keeps who made it so.
    if (useInvestigationStore.getState().activeInvestigationId !== id) useInvestigationStore.getState().setActiveInvestigation(id, "ui");
    return () => {
      const store = useInvestigationStore.getState();
      if (store.activeInvestigationId === id) store.setActiveInvestigation(null);
    };
  }, [id]);
}

function Case({ c, space }: { c: Investigation; space: string }) {
  const profile = useCurrentProfile((s) => s.current.profile);
  const team = useSpaceStore((s) => s.spaceKind === "team");
  const me = useSpaceStore((s) => s.currentUserId);
  const names = useMemberNames(space, team).data;
  const children = useCaseChildren(space, c.id).data ?? [];
  const [resolving, setResolving] = useState(false);
  const [handOver, setHandOver] = useState<CaseHandOver | null>(null);
  const HandOverDialog = mountedCaseHandOverDialog();
  const handOverOf = (kind: CaseHandOver["kind"]) =>
    HandOverDialog ? () => setHandOver({ kind, caseId: c.id, title: c.title, equipmentKey: c.header.equipment_key ?? null }) : null;
  const people: People = { team, me, names };
  const starter = team && c.createdBy ? (names?.get(c.createdBy) ?? null) : null;
  const stale = staleDays(c);

  return (
    <div className="case-view">
      <CaseTitleLine c={c} resolving={resolving} setResolving={setResolving} onAskColleague={handOverOf("stuck_case")} />
      <CaseStatusLine c={c} starter={starter || null} />
      <EditFailure />
      {isSolved(c) && HandOverDialog && <SolvedNote onShow={handOverOf("solved_case")!} />}
      <CaseHeaderEditor c={c} />
      {fixFollowUpDue(c) && <FollowUpQuestion c={c} />}
      <CritiquePanel caseId={c.id} />
      {stale !== null && (
        <StalePrompt caseId={c.id} days={stale} onClose={() => setResolving(true)} onAskColleague={handOverOf("stuck_case")} />
      )}
      <CaseSections c={c} profile={profile} people={people} subCases={children} />
      {handOver && HandOverDialog && <HandOverDialog moment={handOver} onClose={() => setHandOver(null)} />}
    </div>
  );
}

export function CaseView({ caseId }: { caseId: string | null }) {
  const space = useSpaceStore((s) => s.orgId);
  const read = useCase(caseId ?? "");
  const c = read.data ?? null;
  const here = !!c && inSpace(c, space);
  useActiveWhileShown(here ? c.id : null);

  if (!caseId) return <Note text={VIEW_TEXTS.noCase} />;
  if (read.isPending) return <Note text={VIEW_TEXTS.loading} />;
  if (read.isError && read.data === undefined) return <Note text={VIEW_TEXTS.readFailed(failureMessage(read.error))} failed />;
  if (!c) return <Note text={VIEW_TEXTS.gone} />;
  if (!here) return <Note text={VIEW_TEXTS.otherSpace} />;
  return (
    <EditGuard key={c.id}>
      <Case c={c} space={space} />
    </EditGuard>
  );
}
