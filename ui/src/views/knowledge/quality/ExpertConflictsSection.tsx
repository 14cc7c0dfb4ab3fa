// Expert statements a later document contradicts, each kept or retired by
// the user; Zelt does not decide which is right.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { resolveStatement, statementLabel, statementsInConflict } from "../../../knowledge/statements";
import { Section } from "../../settings/parts";
import { qualityKeys, useQuality } from "./qualityParts";
import { CONFLICT_TEXTS as T } from "./qualityTexts";

const SHOWN_EVIDENCE = 3;

export function ExpertConflictsSection() {
  const { space } = useQuality();
  const client = useQueryClient();
  const conflicts = useQuery({ queryKey: qualityKeys.conflicts(space), queryFn: () => statementsInConflict(space) });
  const [deciding, setDeciding] = useState<string | null>(null);

  async function decide(id: string, decision: "keep" | "retire") {
    setDeciding(id);
    try {
      await resolveStatement(id, decision);
      toast.success(decision === "keep" ? T.kept : T.retired);
      await client.invalidateQueries({ queryKey: qualityKeys.conflicts(space) });
    } catch (e) {
      toast.error(T.failed(errorText(e)));
    } finally {
      setDeciding(null);
    }
  }

  const list = conflicts.data;
  return (
    <Section title={T.title} hint={T.hint}>
      {conflicts.isError && <p className="quality-error">{errorText(conflicts.error)}</p>}
      {list?.length === 0 && <p>{T.none}</p>}
      {list?.map((s) => (
        <article key={s.id} className="quality-card" aria-label={s.claim}>
          <p className="quality-claim">{T.claim(s.claim)}</p>
          <p className="muted">{statementLabel(s.meta)}</p>
          <ul className="quality-evidence">
            {s.meta.evidence
              .filter((e) => e.verdict === "contradicts")
              .slice(-SHOWN_EVIDENCE)
              .map((e) => (
                <li key={`${e.document_id}:${e.at}`}>{T.evidence(e.document, e.text)}</li>
              ))}
          </ul>
          <div className="settings-actions">
            <button type="button" className="button" disabled={deciding !== null} onClick={() => void decide(s.id, "retire")}>
              {T.retire}
            </button>
            <button type="button" className="button" disabled={deciding !== null} onClick={() => void decide(s.id, "keep")}>
              {T.keep}
            </button>
          </div>
        </article>
      ))}
    </Section>
  );
}
