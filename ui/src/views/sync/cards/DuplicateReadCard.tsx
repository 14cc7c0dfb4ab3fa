// One file read twice into the space: the two readings side by side, the plan
// of keeping the chosen one, and the merge, which reaches every laptop.
import { useEffect, useMemo, useState } from "react";

import { errorText, kbMergeApply, kbMergePlan, type DuplicateGroup, type DuplicateRead } from "../../../foundation/native";
import { formatDateTime, parseTimestamp } from "../../../foundation/data";
import { describeMergePlan } from "../../../sync/describe";
import { countOf } from "../../../sync/numbers";
import { ConfirmButton } from "../../common/ConfirmButton";
import { useMachineLabel } from "../../documents/shared/queries";
import { ErrorLine } from "../parts";
import { DUPLICATE_LEAD, DUPLICATE_QUESTION } from "../syncTexts";

const weight = (d: DuplicateRead) => d.case_refs + d.reviews;
const time = (d: DuplicateRead) => parseTimestamp(d.created_at)?.getTime() ?? 0;

/** The readings by what refers to them, most first; the newer first on a tie. */
export function rankReads(docs: readonly DuplicateRead[]): DuplicateRead[] {
  return [...docs].sort((a, b) => weight(b) - weight(a) || time(b) - time(a));
}

/** When the file was read, and for which machine, by the machine's name. */
function ReadWhen({ read }: { read: DuplicateRead }) {
  const machine = useMachineLabel(read.equipment_key);
  return (
    <span className="sync-read-when">
      Read {formatDateTime(read.created_at)}
      {machine ? `, ${machine}` : ""}
    </span>
  );
}

export interface DuplicateReadCardProps {
  space: string;
  group: DuplicateGroup;
  onMerged: () => void;
  onLater: () => void;
}

export function DuplicateReadCard({ space, group, onMerged, onLater }: DuplicateReadCardProps) {
  const ranked = useMemo(() => rankReads(group.docs), [group.docs]);
  const [keep, setKeep] = useState(ranked[0]?.id ?? "");
  const drop = ranked.find((d) => d.id !== keep)?.id ?? "";
  const [plan, setPlan] = useState<string | null>(null);
  const [merging, setMerging] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!keep || !drop) return;
    let live = true;
    setPlan(null);
    kbMergePlan(space, keep, drop).then(
      (p) => live && setPlan(describeMergePlan(p)),
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [space, keep, drop]);

  async function merge() {
    setMerging(true);
    setError(null);
    try {
      await kbMergeApply(space, keep, drop);
      onMerged();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setMerging(false);
    }
  }

  return (
    <div className="sync-card" role="group" aria-label={`"${group.name}" was read twice`}>
      <p className="sync-card-title">"{group.name}" was read twice</p>
      <p>{DUPLICATE_LEAD}</p>
      <div className="sync-reads" role="radiogroup">
        {group.docs.map((d) => (
          <label key={d.id} className={d.id === keep ? "sync-read chosen" : "sync-read"}>
            <input type="radio" name={`keep-${group.file_hash}`} checked={d.id === keep} onChange={() => setKeep(d.id)} />
            <span>
              <ReadWhen read={d} />
              <span className="muted">
                {countOf(d.nodes, "node")}, {countOf(d.case_refs, "case reference")}, {countOf(d.reviews, "review")}
              </span>
            </span>
          </label>
        ))}
      </div>
      {plan && <p className="sync-plan">{plan}</p>}
      <ErrorLine text={error} />
      <div className="sync-actions">
        <ConfirmButton
          className="button primary"
          question={DUPLICATE_QUESTION}
          confirmLabel="Keep this one"
          team
          disabled={merging || !drop}
          onConfirm={merge}
        >
          {merging ? "Merging" : "Keep this one, remove the other"}
        </ConfirmButton>
        <button className="button" disabled={merging} onClick={onLater}>
          Later
        </button>
      </div>
    </div>
  );
}
